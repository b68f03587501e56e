// SPDX-License-Identifier: MIT
// The volume fixtures themselves: each mounts a volume of its own kind, or says why it cannot.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/vfs.h>

#include "tests/support/test_files.h"
#include "tests/support/volume_mounts.h"

namespace zubrik {
namespace {

using test::MountedVolume;
using test::VolumeKind;

// Runs one test body over each VolumeKind listed at the bottom, mounting a volume on a temporary
// folder, writing a picture and reading it back. What is checked next depends on the kind: a
// second mount must show the same files under another device number, the others must ignore letter
// case. The path outlives the volume, so that the last check can see it gone.
class VolumeMountsTest : public testing::TestWithParam<VolumeKind> {};

TEST_P(VolumeMountsTest, MountsAFreshVolumeThatTakesAFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString mountPoint;
    {
        MountedVolume volume(GetParam(), folder.path());
        // A volume that cannot be mounted here skips the test with its reason instead of failing
        // it.
        if (!volume.isMounted()) GTEST_SKIP() << volume.skipReason().toStdString();
        mountPoint = volume.path();
        struct statfs info {};
        ASSERT_EQ(statfs(QFile::encodeName(mountPoint).constData(), &info), 0);
        test::writeFile(volume.filePath("photo.jpg"), "picture");
        EXPECT_EQ(test::readFile(volume.filePath("photo.jpg")), "picture");
        if (GetParam() == VolumeKind::SecondMount) {
            // The same folder, under another device number.
            EXPECT_EQ(test::readFile(folder.filePath("photo.jpg")), "picture");
            // Same bytes but different st_dev: code that compares device numbers takes the two
            // paths for separate volumes.
            EXPECT_NE(test::statOf(folder.path()).st_dev, test::statOf(mountPoint).st_dev);
        } else {
            EXPECT_EQ(test::readFile(volume.filePath("PHOTO.JPG")), "picture")
                << "cards match names regardless of letter case";
        }
    }
    // Unmounted and removed with its temporary folder.
    struct stat gone {};
    // The inner block has ended, so the volume's destructor has run and stat must fail.
    EXPECT_NE(stat(QFile::encodeName(mountPoint).constData(), &gone), 0);
}

INSTANTIATE_TEST_SUITE_P(Volumes, VolumeMountsTest,
                         testing::Values(VolumeKind::Fat32Fuse, VolumeKind::ExfatFuse,
                                         VolumeKind::Fat32Kernel, VolumeKind::ExfatKernel,
                                         VolumeKind::SecondMount),
                         [](const testing::TestParamInfo<VolumeKind>& row) {
                             // The kind's name becomes part of the test name, so it must be unique
                             // and hold only letters, digits and underscores.
                             return std::string(MountedVolume::kindName(row.param));
                         });

}  // namespace
}  // namespace zubrik
