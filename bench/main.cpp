// SPDX-License-Identifier: MIT
// `make bench`: the preview and the sorting loop measured against their references and bars.
#include <QApplication>
#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "bench/ahead_memory.h"
#include "bench/measure.h"
#include "bench/memory_probe.h"
#include "bench/report.h"
#include "bench/rows.h"
#include "bench/view_rows.h"
#include "platform/small_blocks.h"
#include "tests/support/real_platform.h"

namespace {

std::string processorModel() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("model name", 0) == 0) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                return line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return "unknown processor";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zubrik::bench;
    // As the program itself runs, the children that measure memory too.
    zubrik::freeSmallBlocksAtOnce();
    if (isProbeRun(argc, argv)) return probeMain(argc, argv);
    if (isAheadMemoryRun(argc, argv)) return aheadMemoryMain(argc, argv);
    if (isViewMemoryRun(argc, argv)) return viewMemoryMain(argc, argv);

    const Clock::time_point start = Clock::now();
    QApplication app(argc, argv);
    zubrik::setPictureAllocationLimit();

    // Next to the system's temporary files, on a real volume unless TMPDIR says otherwise.
    QTemporaryDir fixtures(QDir::tempPath() + QStringLiteral("/zubrik-bench-XXXXXX"));
    if (!fixtures.isValid()) {
        std::cerr << "bench: no temporary folder: " << fixtures.errorString().toStdString() << '\n';
        return 1;
    }
    const QString folder = fixtures.path();

    Report report;
    // --moves: the move rows alone, a minute rather than the whole run; --facts: the facts row;
    // --view: the large view's rows; --view-keys: its held key, Z and Space rows alone; --window:
    // the rows of the window that never waits;
    // --clicks: the click and key rows; --follow: the large list following its folder;
    // --ahead: the memory of the decodes ahead; --large: the clicks in a folder of 10^5 files;
    // --raw: a RAW file's preview against its JPEG twin's; --companions: a move with its RAW
    // file and sidecar; --compare: the large view's compare and focus peaking.
    const std::string only = argc < 2 ? std::string() : std::string(argv[1]);
    if (only.empty()) {
        addPictureRows(folder, report);
        addBmpRows(folder, report);
    }
    if (only.empty() || only == "--clicks") addClickRows(folder, report);
    if (only.empty() || only == "--ahead") addAheadMemoryRows(folder, report);
    if (only.empty()) {
        addListingRows(folder, report);
        addForecastRows(folder, report);
    }
    if (only.empty() || only == "--facts") addFactsRows(folder, report);
    if (only.empty() || only == "--raw") addRawRows(folder, report);
    if (only.empty() || only == "--moves") addMoveRows(folder, report);
    if (only.empty() || only == "--moves" || only == "--companions") {
        addCompanionRows(folder, report);
    }
    if (only.empty() || only == "--view") addViewRows(folder, report);
    if (only.empty() || only == "--view" || only == "--view-keys") addViewKeyRows(folder, report);
    if (only.empty() || only == "--view" || only == "--compare") addCompareRows(folder, report);
    if (only.empty() || only == "--window") addWindowRows(folder, report);
    if (only == "--follow") addFollowRows(folder, report);
    if (only == "--large") addLargeFolderRows(folder, report);
    if (only == "--keys") addKeyRows(folder, report);

    std::cout << processorModel() << ", cores: " << std::thread::hardware_concurrency()
              << ", fixtures on " << QStorageInfo(folder).fileSystemType().toStdString() << " ("
              << folder.toStdString() << ")\n";
    report.print(std::cout);
    std::cout << "bars missed: " << report.barsMissed()
              << "   whole run: " << formatMs(millisecondsSince(start)) << '\n';
    return 0;
}
