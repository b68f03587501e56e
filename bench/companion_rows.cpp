// SPDX-License-Identifier: MIT
// What sending a picture's RAW file and sidecar with it adds to a move: the three files as one
// group (each placed before any source goes, under one journal) against the same three moved
// one after another as three pictures would be, in the same run and taking turns. Within one
// volume and across volumes.
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/photo_pixels.h"
#include "bench/rows.h"
#include "sorting/transfer.h"
#include "tests/support/real_platform.h"

namespace zubrik::bench {

namespace {

constexpr int kRuns = 21;

const QStringList kGroup = {QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0001.CR2"),
                            QStringLiteral("IMG_0001.xmp")};

enum Way { Group, OneByOne, kWays };

struct Timings {
    double ms[kWays] = {};
    double added = 0;  // median of group / one by one, less one
    bool right = true;
};

Timings timeGroupMoves(const std::vector<QByteArray>& contents, const QString& sourceFolder,
                       const QString& targetFolder) {
    RealPlatform platform;
    const auto putBack = [&] {
        bool done = true;
        for (int i = 0; i < kGroup.size(); ++i) {
            QFile::remove(targetFolder + '/' + kGroup[i]);
            QFile file(sourceFolder + '/' + kGroup[i]);
            done = done && file.open(QIODevice::WriteOnly) &&
                   file.write(contents[static_cast<std::size_t>(i)]) ==
                       contents[static_cast<std::size_t>(i)].size() &&
                   file.flush();
        }
        return done;
    };
    const auto move = [&](int way) {
        TransferRequest request;
        request.sourceFolder = FileName::fromText(sourceFolder);
        request.move = true;
        request.companions = way == Group;
        const FileName target = FileName::fromText(targetFolder);
        if (way == Group) {
            request.name = FileName::fromText(kGroup[0]);
            return transferFile(platform, target, request).result == TransferResult::Done;
        }
        bool done = true;
        for (const QString& name : kGroup) {
            request.name = FileName::fromText(name);
            done = transferFile(platform, target, request).result == TransferResult::Done && done;
        }
        return done;
    };
    std::vector<double> times[kWays];
    Timings timings;
    for (int run = 0; run < kRuns; ++run) {
        for (int turn = 0; turn < kWays; ++turn) {
            const int way = (run + turn) % kWays;
            timings.right = putBack() && timings.right;
            times[way].push_back(timeMs([&] { timings.right = move(way) && timings.right; }));
            for (int i = 0; i < kGroup.size(); ++i) {
                QFile moved(targetFolder + '/' + kGroup[i]);
                timings.right = timings.right && moved.open(QIODevice::ReadOnly) &&
                                moved.readAll() == contents[static_cast<std::size_t>(i)] &&
                                !QFile::exists(sourceFolder + '/' + kGroup[i]);
            }
        }
    }
    for (const QString& name : kGroup) QFile::remove(targetFolder + '/' + name);
    for (int way = 0; way < kWays; ++way) timings.ms[way] = median(times[way]);
    timings.added = medianRatio(times[Group], times[OneByOne]) - 1;
    return timings;
}

bool sameVolume(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return stat(QFile::encodeName(a).constData(), &first) == 0 &&
           stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev;
}

}  // namespace

void addCompanionRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: moves with companions\n");
    const QString picture = folder + QStringLiteral("/companion-photo.jpg");
    QFile file(picture);
    if (!writeJpeg(picture, PhotoPixels(6000, 4000, 9), 90) || !file.open(QIODevice::ReadOnly)) {
        report.add({"7 move with its RAW and XMP", "not measured", "the photo could not be made",
                    "-", "-", Holds::No});
        return;
    }
    // A camera's RAW file is some 25 MB; its sidecar a few KB.
    const std::vector<QByteArray> contents{file.readAll(), QByteArray(25 << 20, '\x5a'),
                                           QByteArray(4096, 'x')};
    const std::string sizes = std::to_string(contents[0].size() / 1024) + " KB JPEG, " +
                              std::to_string(contents[1].size() >> 20) + " MB CR2, 4 KB XMP";
    const QString source = folder + QStringLiteral("/companion-source");
    const QString target = folder + QStringLiteral("/companion-target");
    QDir().mkpath(source);
    QDir().mkpath(target);
    {
        const Timings t = timeGroupMoves(contents, source, target);
        report.add({"7 move with its RAW and XMP (" + sizes + "), one volume",
                    t.right ? formatMs(t.ms[Group]) : "a move went wrong",
                    "the three moved one by one (renames) " + formatMs(t.ms[OneByOne]),
                    formatPercent(t.added), "-", t.right ? Holds::NoBar : Holds::No});
    }
    const QString memory = QStringLiteral("/dev/shm/zubrik-bench-companions");
    QDir().mkpath(memory);
    const std::string across = "7 move with its RAW and XMP, tmpfs to disk";
    if (sameVolume(memory, target)) {
        report.add({across, "not measured", "no second volume at /dev/shm", "-", "-", Holds::No});
    } else {
        const Timings t = timeGroupMoves(contents, memory, target);
        report.add({across, t.right ? formatMs(t.ms[Group]) : "a move went wrong",
                    "the three moved one by one (checked copies) " + formatMs(t.ms[OneByOne]),
                    formatPercent(t.added), "-", t.right ? Holds::NoBar : Holds::No});
    }
    QDir(memory).removeRecursively();
}

}  // namespace zubrik::bench
