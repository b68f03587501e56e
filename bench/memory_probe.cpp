// SPDX-License-Identifier: MIT
#include "bench/memory_probe.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/decodes.h"
#include "bench/measure.h"
#include "tests/support/real_platform.h"

namespace zubrik::bench {

namespace {

// Measures a decode's time and peak memory from inside a child process. runProbe starts this
// program again through runThisProgram; in the child, isProbeRun recognises the arguments and
// probeMain decodes the warm-up picture, lowers the peak, decodes the real one and prints one
// line. runProbe reads that line back, so the order of its fields must be the same on both sides.
constexpr const char* kProbeArgument = "--probe";
constexpr int kChildTimeoutMs = 120000;

}  // namespace

// A field of /proc/self/status in kB; -1 when missing. The mm's own high-water mark, unlike
// getrusage's ru_maxrss, which after exec still carries the parent's size from before it.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        // The colon must follow at once, so that a name which merely begins another field's name
        // does not match.
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            // stol skips the leading blanks and stops at the unit, so "5120 kB" gives 5120.
            return std::stol(line.substr(length + 1));
        }
    }
    return -1;
}

// Lowers the high-water mark to the present size, so that the peak read later is the decode's.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The write reaches the kernel only here, so a refusal shows in the stream's state after this
    // and not before.
    clear.flush();
    return static_cast<bool>(clear);
}

bool isProbeRun(int argc, char** argv) {
    // The five are the program, --probe, the kind, the picture and the warm-up picture.
    return argc == 5 && std::strcmp(argv[1], kProbeArgument) == 0;
}

int probeMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setPictureAllocationLimit();
    const bool full = std::strcmp(argv[2], "full") == 0;
    const QString picture = QString::fromLocal8Bit(argv[3]);
    const QString warmUp = QString::fromLocal8Bit(argv[4]);

    RealPlatform platform;
    // Warm-up and measurement share this path, so what the first loads is already there for the
    // second.
    const auto decode = [&](const QString& path) {
        return full ? fullDecodeScaled(path) : previewPicture(platform, path);
    };
    if (decode(warmUp).isNull()) {
        std::printf("failed the warm-up picture did not decode\n");
        return 1;
    }
    // The reset comes before both readings, and all three before the decode.
    const bool reset = resetPeak();
    const long idle = statusKb("VmRSS");
    const long before = statusKb("VmHWM");
    QImage image;
    const double ms = timeMs([&] { image = decode(picture); });
    const long peak = statusKb("VmHWM");
    // Without the reset, the mark may still hold an earlier, higher size: the figure is then
    // an upper bound.
    const long above = reset ? peak - idle : std::max(peak, before) - idle;
    // A picture that does not decode still exits with 0: the first word carries the verdict.
    std::printf("%s %.3f %ld %ld %d %d\n", image.isNull() ? "nopicture" : "ok", ms, idle, above,
                image.width(), image.height());
    return 0;
}

std::optional<QString> runThisProgram(const QStringList& arguments,
                                      const QProcessEnvironment& environment) {
    QProcess child;
    // Only stdout is captured for the caller; the child's errors pass straight through.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Also true when the child never started. A normal exit with a non-zero code is let through,
    // so its output can say what failed.
    if (!child.waitForFinished(kChildTimeoutMs) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
}

ProbeResult runProbe(ProbeKind kind, const QString& picture, const QString& warmUp) {
    ProbeResult result;
    std::optional<QString> output = runThisProgram(
        {QString::fromLatin1(kProbeArgument),
         kind == ProbeKind::FullDecode ? QStringLiteral("full") : QStringLiteral("preview"),
         picture, warmUp});
    if (!output) {
        result.failure = QStringLiteral("the probe did not finish");
        return result;
    }
    QTextStream fields(&*output);
    QString verdict;
    fields >> verdict;
    if (verdict != QLatin1String("ok") && verdict != QLatin1String("nopicture")) {
        // Any other first word, such as the failed warm-up's, makes the whole output the reason.
        result.failure = *output;
        return result;
    }
    long idle = 0;
    long above = 0;
    int width = 0;
    int height = 0;
    fields >> result.ms >> idle >> above >> width >> height;
    result.decoded = verdict == QLatin1String("ok");
    // The time and memory figures are still filled in below.
    if (!result.decoded) result.failure = QStringLiteral("no picture");
    // From kB to MB: 51200 becomes 50.
    result.idleMb = idle / 1024.0;
    result.peakAboveIdleMb = above / 1024.0;
    result.size = QSize(width, height);
    return result;
}

}  // namespace zubrik::bench
