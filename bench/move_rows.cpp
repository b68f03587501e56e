// SPDX-License-Identifier: MIT
// What the content check adds to a move across volumes: the copy hashes what it writes and
// reads the source once more before deleting it. Compared, in the same run and taking turns,
// with the program's own copy and delete without either (the bar's reference), with them
// without only the second read, and with a bare move (the kernel copying, no hash, no
// journal, no metadata).
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/rows.h"
#include "platform/files/safe_copy.h"
#include "platform/posix_support.h"
#include "tests/support/real_platform.h"
#include "tests/support/volume_mounts.h"

namespace zubrik::bench {

namespace {

constexpr int kRuns = 31;
constexpr double kBarAdded = 0.15;

// A bare move: copy_file_range (read and write where the kernel cannot), the flush, the
// rename, the folder's flush and the unlink. Leaves out the journal, the checks and the
// metadata of the program's own, so it errs on the fast side.
bool moveBare(const QByteArray& from, const QByteArray& to) {
    const posix::FileDescriptor input(open(from.constData(), O_RDONLY | O_CLOEXEC));
    const QByteArray temporary = to + ".unchecked-tmp";
    const posix::FileDescriptor output(
        open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!input.isOpen() || !output.isOpen()) return false;
    for (;;) {
        const ssize_t got =
            copy_file_range(input.get(), nullptr, output.get(), nullptr, std::size_t{16} << 20, 0);
        if (got > 0) continue;
        if (got == 0) break;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            return false;
        }
        std::vector<char> buffer(std::size_t{1} << 20);
        for (;;) {
            const ssize_t read_ = read(input.get(), buffer.data(), buffer.size());
            if (read_ < 0) return false;
            if (read_ == 0) break;
            if (write(output.get(), buffer.data(), static_cast<std::size_t>(read_)) != read_) {
                return false;
            }
        }
        break;
    }
    return fsync(output.get()) == 0 && rename(temporary.constData(), to.constData()) == 0 &&
           posix::syncFolder(posix::folderOf(to)) == 0 && unlink(from.constData()) == 0;
}

// The program's own copy and delete without the second read (the copy still hashes).
bool moveWithoutSecondRead(const FileName& from, const FileName& to) {
    CopiedFile copied;
    return safeCopy(from, to, ReplaceMode::NeverReplace, Durability::Durable, &copied) ==
               ErrorNumber::Success &&
           unlink(from.data()) == 0;
}

// The program's move across volumes with the check left out: the source's entry looked at
// before, held through a durable copy that hashes nothing, and looked at again before the
// delete.
bool moveUnchecked(const FileName& from, const FileName& to) {
    struct stat entry {};
    if (lstat(from.data(), &entry) != 0) return false;
    const posix::FileDescriptor held(open(from.data(), O_PATH | O_CLOEXEC));
    if (safeCopy(from, to, ReplaceMode::NeverReplace, Durability::Durable) !=
        ErrorNumber::Success) {
        return false;
    }
    struct stat file {};
    struct stat now {};
    return held.isOpen() && fstat(held.get(), &file) == 0 && lstat(from.data(), &now) == 0 &&
           posix::sameInode(now, entry) && unlink(from.data()) == 0;
}

enum Way { Checked, Unchecked, WithoutSecondRead, Bare, kWays };

struct Timings {
    double ms[kWays] = {};
    double added = 0;          // median of checked / unchecked, less one
    double addedOverBare = 0;  // median of checked / bare, less one
    bool right = false;
};

// Moves the photo from the source folder to the target folder kRuns times each way, the ways
// taking turns to go first; the photo is put back at the source (untimed) before each move
// and checked at the target after it.
Timings timeMoves(const QByteArray& photo, const QString& sourceFolder,
                  const QString& targetFolder) {
    RealPlatform platform;
    const FileName from = FileName::fromText(sourceFolder + QStringLiteral("/IMG_0001.JPG"));
    const FileName to = FileName::fromText(targetFolder + QStringLiteral("/IMG_0001.JPG"));
    const auto putBack = [&] {
        QFile::remove(to.shown());
        QFile file(from.shown());
        return file.open(QIODevice::WriteOnly) && file.write(photo) == photo.size() && file.flush();
    };
    const auto move = [&](int way) {
        switch (way) {
            case Checked:
                return platform.moveFile(from, to, ReplaceMode::NeverReplace) ==
                       ErrorNumber::Success;
            case Unchecked:
                return moveUnchecked(from, to);
            case WithoutSecondRead:
                return moveWithoutSecondRead(from, to);
            default:
                return moveBare(from.bytes(), to.bytes());
        }
    };
    std::vector<double> times[kWays];
    Timings timings;
    timings.right = true;
    for (int run = 0; run < kRuns; ++run) {
        for (int turn = 0; turn < kWays; ++turn) {
            const int way = (run + turn) % kWays;
            timings.right = timings.right && putBack();
            times[way].push_back(timeMs([&] { timings.right = move(way) && timings.right; }));
            QFile moved(to.shown());
            timings.right = timings.right && moved.open(QIODevice::ReadOnly) &&
                            moved.readAll() == photo && !QFile::exists(from.shown());
        }
    }
    QFile::remove(to.shown());
    for (int way = 0; way < kWays; ++way) timings.ms[way] = median(times[way]);
    timings.added = medianRatio(times[Checked], times[Unchecked]) - 1;
    timings.addedOverBare = medianRatio(times[Checked], times[Bare]) - 1;
    return timings;
}

std::string comparison(const Timings& t) {
    return "unchecked (no hash, no second read) " + formatMs(t.ms[Unchecked]) +
           ", without the second read " + formatMs(t.ms[WithoutSecondRead]);
}

}  // namespace

void addMoveRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: moves across volumes\n");
    const QString picture = folder + QStringLiteral("/move-photo.jpg");
    QFile file(picture);
    if (!writeJpeg(picture, PhotoPixels(6000, 4000, 7), 90) || !file.open(QIODevice::ReadOnly)) {
        report.add({"7 move across volumes", "not measured", "the photo could not be made", "-",
                    "-", Holds::No});
        return;
    }
    const QByteArray photo = file.readAll();
    const std::string size = std::to_string(photo.size() / 1024) + " KB";
    const QString local = folder + QStringLiteral("/move-target");
    QDir().mkpath(local);

    // A second volume in memory, the photo's card as fast as it gets, onto the fixtures' disk.
    const QString memory = QStringLiteral("/dev/shm/zubrik-bench-move");
    {
        const std::string name = "7 move 6000 x 4000 (" + size + "), tmpfs to disk, checked";
        struct stat a {};
        struct stat b {};
        QDir().mkpath(memory);
        if (stat(QFile::encodeName(memory).constData(), &a) != 0 ||
            stat(QFile::encodeName(local).constData(), &b) != 0 || a.st_dev == b.st_dev) {
            report.add(
                {name, "not measured", "no second volume at /dev/shm", "-", "≤ +15 %", Holds::No});
        } else {
            const Timings t = timeMoves(photo, memory, local);
            report.add({name, formatMs(t.ms[Checked]), comparison(t), formatPercent(t.added),
                        "≤ +15 %", holdsIf(t.right && t.added <= kBarAdded)});
            report.add({"7 same move against a bare one", formatMs(t.ms[Checked]),
                        "kernel copy, no hash, no journal, no metadata " + formatMs(t.ms[Bare]),
                        formatPercent(t.addedOverBare), "-", t.right ? Holds::NoBar : Holds::No});
        }
        QDir(memory).removeRecursively();
    }

    // A memory card through fusefat, the slow FUSE volume: the figure beside the move's own.
    {
        const std::string name = "7 move 6000 x 4000 (" + size + ") off FAT32 (fusefat), checked";
        test::MountedVolume card(test::VolumeKind::Fat32Fuse, {}, 64);
        if (!card.isMounted()) {
            report.add(
                {name, "not measured", card.skipReason().toStdString(), "-", "-", Holds::NoBar});
            return;
        }
        const Timings t = timeMoves(photo, card.path(), local);
        report.add({name, t.right ? formatMs(t.ms[Checked]) : "a move went wrong",
                    comparison(t) + ", bare " + formatMs(t.ms[Bare]), formatPercent(t.added), "-",
                    t.right ? Holds::NoBar : Holds::No});
    }
}

}  // namespace zubrik::bench
