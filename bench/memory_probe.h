#pragma once

#include <QSize>
#include <QString>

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

// The child's side: true when the arguments ask for a probe.
bool isProbeRun(int argc, char** argv);
int probeMain(int argc, char** argv);

}  // namespace zubrik::bench
