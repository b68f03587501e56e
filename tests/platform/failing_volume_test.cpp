// SPDX-License-Identifier: MIT
// The failing file system itself: each fault strikes where it was asked to, only once armed and
// only on the files it names, and the mount goes with its fixture.
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/failing_volume.h"
#include "tests/support/test_files.h"

#ifndef RENAME_NOREPLACE
// Runs each row of a fault table against a file system mounted with that row's options. One test
// body serves all rows: mount, write photo.jpg before the faults are armed, arm, run the row's
// check, disarm, read again, then destroy the fixture and look for its mount point. The checks go
// through readAll and writeAll, which use plain system calls, so they see the exact errno and how
// many bytes got through before it.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace zubrik {
namespace {

using test::FailingVolume;

// More than four of readAll's 65536-byte buffers (262144 bytes), so a whole read takes at least
// five calls.
constexpr qsizetype kSize = 300000;
// For readAll this lies in the second buffer, 34464 bytes past 65536, so the expected prefix ends
// part way through a request and not between two.
constexpr int kAt = 100000;  // where the faults strike

QByteArray native(const FailingVolume& volume, const char* name) {
    return QFile::encodeName(volume.path() + QLatin1Char('/') + QLatin1String(name));
}

// Reads the whole file; the error that ended it, or 0 at its end.
int readAll(const QByteArray& path, QByteArray& got) {
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Kept at once, because close() below may overwrite errno.
        if (n < 0) error = errno;
        if (n <= 0) break;
        // Appended before the next read, so got still holds what arrived ahead of an error. It is
        // not cleared first: callers pass an empty array.
        got.append(buffer, n);
    }
    close(fd);
    return error;
}

// Writes the bytes, then fsyncs; the first error, or 0.
int writeAll(const QByteArray& path, const QByteArray& bytes, qsizetype& written) {
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    // Set only once the file is open; after a failed open the caller's own value stands.
    written = 0;
    int error = 0;
    while (written < bytes.size()) {
        // A write may take fewer bytes than offered. For written to end at kAt, the bytes before
        // the fault must come back as a short write, and the error from the next call, at offset
        // 100000.
        const ssize_t n = write(fd, bytes.constData() + written, bytes.size() - written);
        if (n < 0) {
            error = errno;
            break;
        }
        written += n;
    }
    // Reached without an error only when all bytes were taken, which is why FsyncFails expects EIO
    // together with the full count.
    if (error == 0 && fsync(fd) != 0) error = errno;
    close(fd);
    return error;
}

// One row: name becomes the test's suffix, so it may hold only letters, digits and underscores;
// faults goes to the volume's constructor as its options.
struct FaultCase {
    const char* name;
    QStringList faults;
    // Runs once photo.jpg (kSize bytes) is on the volume and the faults are armed.
    std::function<void(FailingVolume&, const QByteArray& bytes)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FaultCase's namespace;
// without it a failing row is printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

std::vector<FaultCase> faultCases() {
    const auto at = [](const char* option) {
        return QString::fromLatin1(option) + QString::number(kAt);
    };
    return {
        {"EndsEarly",
         {at("--end-at=")},
         [](FailingVolume& v, const QByteArray& bytes) {
             // The size is still reported whole, so the read below ends without an error 200000
             // bytes short of it.
             EXPECT_EQ(test::statOf(v.path() + "/photo.jpg").st_size, kSize);
             QByteArray got;
             EXPECT_EQ(readAll(native(v, "photo.jpg"), got), 0);
             EXPECT_EQ(got, bytes.left(kAt));
         }},
        {"ReadFails",
         {at("--read-error-at=")},
         [](FailingVolume& v, const QByteArray& bytes) {
             QByteArray got;
             EXPECT_EQ(readAll(native(v, "photo.jpg"), got), EIO);
             EXPECT_EQ(got, bytes.left(kAt));
         }},
        {"WriteFails",
         {at("--write-error-at=")},
         [](FailingVolume& v, const QByteArray& bytes) {
             qsizetype written = 0;
             EXPECT_EQ(writeAll(native(v, "new.jpg"), bytes, written), EIO);
             EXPECT_EQ(written, kAt);
         }},
        {"FullPartWay",
         {at("--full-at=")},
         [](FailingVolume& v, const QByteArray& bytes) {
             qsizetype written = 0;
             EXPECT_EQ(writeAll(native(v, "new.jpg"), bytes, written), ENOSPC);
             EXPECT_EQ(written, kAt);
         }},
        {"FsyncFails",
         {QStringLiteral("--fsync-error")},
         [](FailingVolume& v, const QByteArray& bytes) {
             qsizetype written = 0;
             EXPECT_EQ(writeAll(native(v, "new.jpg"), bytes, written), EIO);
             EXPECT_EQ(written, bytes.size());
         }},
        {"GrowsWhileRead",
         {at("--grow=")},
         [](FailingVolume& v, const QByteArray& bytes) {
             QByteArray got;
             EXPECT_EQ(readAll(native(v, "photo.jpg"), got), 0);
             // The original bytes come first; of the 100000 added behind them only the number is
             // checked.
             EXPECT_TRUE(got.startsWith(bytes));
             EXPECT_EQ(got.size(), kSize + kAt);
             EXPECT_EQ(test::statOf(v.path() + "/photo.jpg").st_size, kSize + kAt);
         }},
        {"OnlyTheNamedFiles",
         {at("--end-at="), QStringLiteral("--files=other*")},
         [](FailingVolume& v, const QByteArray& bytes) {
             QByteArray got;
             EXPECT_EQ(readAll(native(v, "photo.jpg"), got), 0);
             EXPECT_EQ(got, bytes);
         }},
        {"SlowButWhole",
         {QStringLiteral("--latency-ms=1"), QStringLiteral("--throughput=100")},
         [](FailingVolume& v, const QByteArray& bytes) {
             QByteArray got;
             EXPECT_EQ(readAll(native(v, "photo.jpg"), got), 0);
             EXPECT_EQ(got, bytes);
             qsizetype written = 0;
             EXPECT_EQ(writeAll(native(v, "new.jpg"), bytes, written), 0);
             // Read from the backing folder and not through the mount, so this compares what was
             // really stored.
             EXPECT_EQ(test::readFile(v.backingPath() + "/new.jpg"), bytes);
         }},
        {"RefusesRenameNoReplaceAndLink",
         {QStringLiteral("--no-rename-noreplace"), QStringLiteral("--no-link")},
         [](FailingVolume& v, const QByteArray&) {
             const QByteArray from = native(v, "photo.jpg");
             const QByteArray to = native(v, "moved.jpg");
             EXPECT_EQ(syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                               RENAME_NOREPLACE),
                       -1);
             EXPECT_EQ(errno, EINVAL);
             EXPECT_EQ(link(from.constData(), to.constData()), -1);
             EXPECT_EQ(errno, EPERM);
             EXPECT_EQ(rename(from.constData(), to.constData()), 0);
             // Puts photo.jpg back, because the test body reads it by that name after disarming.
             EXPECT_EQ(rename(to.constData(), from.constData()), 0);
         }},
    };
}

class FailingVolumeTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FailingVolumeTest, StrikesWhereAskedOnlyOnceArmed) {
    // Asked before a volume is built; past this point a mount that fails is a test failure, not a
    // skip.
    if (const QString reason = FailingVolume::skipReason(); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    // Declared outside the block, since the volume is already destroyed when the path is looked
    // up.
    QString mountPoint;
    {
        FailingVolume volume(GetParam().faults);
        ASSERT_TRUE(volume.isMounted()) << volume.error().toStdString();
        mountPoint = volume.path();
        const QByteArray bytes = test::someBytes(kSize, 7);
        test::writeFile(volume.path() + "/photo.jpg", bytes);
        // Not armed yet: the file reads whole, and the backing folder holds the same bytes.
        EXPECT_EQ(test::readFile(volume.path() + "/photo.jpg"), bytes);
        EXPECT_EQ(test::readFile(volume.backingPath() + "/photo.jpg"), bytes);
        volume.arm();
        GetParam().check(volume, bytes);
        volume.disarm();
        // A prefix and not equality: GrowsWhileRead expects photo.jpg at 400000 bytes, of which
        // only the first 300000 are these.
        EXPECT_TRUE(test::readFile(volume.path() + "/photo.jpg").startsWith(bytes))
            << "disarmed, the file reads whole again";
    }
    // The keyword struct is needed, as plain stat names the function called below.
    struct stat gone {};
    EXPECT_NE(stat(QFile::encodeName(mountPoint).constData(), &gone), 0)
        << "the mount point outlived its fixture";
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingVolumeTest, testing::ValuesIn(faultCases()),
                         [](const testing::TestParamInfo<FaultCase>& row) {
                             return std::string(row.param.name);
                         });

// The whole file through a descriptor from its start.
QByteArray readThrough(int fd) {
    QByteArray got;
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
        if (n <= 0) break;
        got.append(buffer, n);
        offset += n;
    }
    return got;
}

// A card rewritten behind its driver: every later open still reads the pages this machine
// cached at the first, and only a read past that cache sees what the card holds now.
TEST(FailingVolumeCache, ARewriteBehindTheCacheShowsOnlyPastIt) {
    if (const QString reason = FailingVolume::skipReason(); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    FailingVolume volume({QStringLiteral("--rewrite-behind-cache")});
    ASSERT_TRUE(volume.isMounted()) << volume.error().toStdString();
    const QByteArray bytes = test::someBytes(kSize, 9);
    // Straight into the backing folder, so that nothing of it is cached yet.
    const QString backing = volume.backingPath() + "/photo.jpg";
    test::writeFile(backing, bytes);
    const struct stat before = test::statOf(volume.path() + "/photo.jpg");
    volume.arm();

    const int first = open(native(volume, "photo.jpg").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    EXPECT_EQ(readThrough(first), bytes);
    const QByteArray now = test::readFile(backing);
    ASSERT_EQ(now.size(), bytes.size());
    EXPECT_EQ(now.left(kSize / 2), bytes.left(kSize / 2));
    EXPECT_NE(now.mid(kSize / 2), bytes.mid(kSize / 2));
    EXPECT_EQ(readThrough(first), bytes) << "read again through the first open";

    const int second = open(native(volume, "photo.jpg").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(second, 0);
    EXPECT_EQ(readThrough(second), bytes) << "a second open reads the cached pages";
    const struct stat after = test::statOf(volume.path() + "/photo.jpg");
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_EQ(posix_fadvise(second, 0, 0, POSIX_FADV_DONTNEED), 0);
    EXPECT_EQ(readThrough(second), now) << "past the cache";
    close(second);
    close(first);
}

}  // namespace
}  // namespace zubrik
