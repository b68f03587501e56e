// SPDX-License-Identifier: MIT
// A write or a create refused as not permitted on a volume without room for the rest is a full
// disk: the FAT driver says EPERM when its card is full.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/posix_support.h"
#include "tests/support/small_volume.h"

namespace zubrik {
namespace {

// Checks how posix::writeErrorFromErrno turns an errno, a folder and the bytes still to be written
// into an ErrorNumber. The first test goes through a table against an ordinary temporary folder,
// where asking for the largest 64-bit number stands for having no room. The second fills a small
// tmpfs, where the volume really has none.
constexpr std::uint64_t kMoreThanAnyVolume = std::numeric_limits<std::uint64_t>::max();

TEST(WriteRefusalTest, ARefusalWithoutRoomForTheRestIsAFullDisk) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray here = QFile::encodeName(folder.path());
    struct Case {
        const char* what;
        int error;
        QByteArray folder;
        std::uint64_t bytesLeft;
        ErrorNumber expected;
    };
    // Only the byte count separates the EPERM rows on the existing folder: the maximum gives
    // DiskFull, 1 gives PermissionDenied. EROFS and EIO are given the maximum too, to show that
    // lack of room does not change them.
    const std::vector<Case> cases{
        {"EPERM, no room", EPERM, here, kMoreThanAnyVolume, ErrorNumber::DiskFull},
        {"EACCES, no room", EACCES, here, kMoreThanAnyVolume, ErrorNumber::DiskFull},
        {"EPERM, room enough", EPERM, here, 1, ErrorNumber::PermissionDenied},
        {"EACCES, nothing left to write", EACCES, here, 0, ErrorNumber::PermissionDenied},
        {"a read-only volume is no full one", EROFS, here, kMoreThanAnyVolume,
         ErrorNumber::PermissionDenied},
        {"another failure keeps its number", EIO, here, kMoreThanAnyVolume, ErrorNumber::DeviceIo},
        {"ENOSPC", ENOSPC, here, 0, ErrorNumber::DiskFull},
        {"a folder that cannot be asked", EPERM, here + "/missing", kMoreThanAnyVolume,
         ErrorNumber::PermissionDenied},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(posix::writeErrorFromErrno(c.error, c.folder, c.bytesLeft), c.expected) << c.what;
    }
}

TEST(WriteRefusalTest, ARefusalOnAFullVolumeIsAFullDiskWhateverIsLeft) {
    test::SmallVolume volume("size=64k");
    if (!volume.isMounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    QFile filler(volume.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers these small writes, so the flush brings out the refusal. At 64k there is room
    // for at most sixteen blocks of 4096 bytes.
    while (filler.write(block) == block.size()) {
        if (!filler.flush()) break;
    }
    filler.close();
    const QByteArray root = QFile::encodeName(volume.path());
    EXPECT_EQ(posix::writeErrorFromErrno(EPERM, root, 1), ErrorNumber::DiskFull);
    // Zero bytes left gave PermissionDenied in the table, but on a full volume it is still
    // DiskFull.
    EXPECT_EQ(posix::writeErrorFromErrno(EACCES, root, 0), ErrorNumber::DiskFull);
}

}  // namespace
}  // namespace zubrik
