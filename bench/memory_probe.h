// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace zubrik::bench {

enum class ProbeKind { Preview, FullDecode };

struct ProbeResult {
    bool decoded = false;
    double ms = 0;
    double idleMb = 0;           // resident size right before the decode
    double peakAboveIdleMb = 0;  // highest resident size during it, less the idle figure
    QSize size;
    QString failure;  // why nothing was measured, or why the decode gave no picture
};

// Decodes the picture in a fresh run of this program, so that the peak belongs to that one
// decode alone. warmUp is a small picture of the same format, decoded first so that loading
// the image plugin and the decoder counts as idle, as it would in a program already showing
// pictures.
ProbeResult runProbe(ProbeKind kind, const QString& picture, const QString& warmUp);

// Runs this program again with the arguments and returns what it printed, trimmed; nothing when
// it did not finish within two minutes.
std::optional<QString> runThisProgram(
    const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// A field of /proc/self/status in kB, such as VmRSS or VmHWM; -1 when missing.
long statusKb(const char* field);
// Lowers the high-water mark VmHWM to the present size; false when the kernel refuses.
bool resetPeak();

// The child's side: true when the arguments ask for a probe.
bool isProbeRun(int argc, char** argv);
int probeMain(int argc, char** argv);

}  // namespace zubrik::bench
