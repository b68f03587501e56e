// Moving: a rename on one volume, a durable copy and then the delete across volumes.
#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/platform_test.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::leftoverTemporaries;
using test::readFile;
using test::someBytes;
using test::statOf;
using test::writeFile;

constexpr timespec kOddTime{1300000000, 987654321};

using MoveFileTest = test::PlatformTest;

TEST_F(MoveFileTest, OnOneVolumeItIsARename) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("sorted"));
    writeFile(at("photo.jpg"), "content");
    const ino_t inode = statOf(at("photo.jpg")).st_ino;

    EXPECT_EQ(platform.moveFile(at("photo.jpg"), at("sorted/photo.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::Success);

    EXPECT_FALSE(QFileInfo::exists(at("photo.jpg")));
    EXPECT_EQ(statOf(at("sorted/photo.jpg")).st_ino, inode);
    EXPECT_EQ(readFile(at("sorted/photo.jpg")), "content");
}

TEST_F(MoveFileTest, ALinkArrivesAsThePictureItPointsTo) {
    ASSERT_TRUE(QDir(folder.path()).mkpath("originals"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("sorted"));
    writeFile(at("originals/photo.jpg"), "content");
    test::makeSymlink("originals/photo.jpg", at("link.jpg"));  // relative to its own folder

    EXPECT_EQ(platform.moveFile(at("link.jpg"), at("sorted/link.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::Success);

    EXPECT_FALSE(QFileInfo(at("link.jpg")).isSymLink());
    EXPECT_FALSE(QFileInfo(at("sorted/link.jpg")).isSymLink());
    EXPECT_EQ(readFile(at("sorted/link.jpg")), "content");
    EXPECT_EQ(readFile(at("originals/photo.jpg")), "content");
}

TEST_F(MoveFileTest, OnOneVolumeReplaceOrNot) {
    writeFile(at("a.jpg"), "new");
    writeFile(at("b.jpg"), "old");

    EXPECT_EQ(platform.moveFile(at("a.jpg"), at("b.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::FileAlreadyExists);
    EXPECT_EQ(readFile(at("a.jpg")), "new");
    EXPECT_EQ(readFile(at("b.jpg")), "old");

    EXPECT_EQ(platform.moveFile(at("a.jpg"), at("b.jpg"), ReplaceMode::Replace),
              ErrorNumber::Success);
    EXPECT_FALSE(QFileInfo::exists(at("a.jpg")));
    EXPECT_EQ(readFile(at("b.jpg")), "new");
}

TEST_F(MoveFileTest, OntoItselfDoesNothing) {
    writeFile(at("a.jpg"), "content");
    ASSERT_EQ(link(QFile::encodeName(at("a.jpg")).constData(),
                   QFile::encodeName(at("hard.jpg")).constData()),
              0);
    for (const char* second : {"a.jpg", "hard.jpg"}) {
        EXPECT_EQ(platform.moveFile(at("a.jpg"), at(second), ReplaceMode::Replace),
                  ErrorNumber::Success)
            << second;
        EXPECT_EQ(readFile(at("a.jpg")), "content");
        EXPECT_EQ(readFile(at("hard.jpg")), "content");
    }
}

TEST_F(MoveFileTest, RefusesWhatCannotBeMoved) {
    writeFile(at("a.jpg"), "content");
    test::makeFifo(at("pipe.jpg"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.jpg"));
    const struct {
        const char* from;
        const char* to;
        ErrorNumber expected;
    } cases[] = {
        {"nothing.jpg", "b.jpg", ErrorNumber::FileNotFound},
        {"a.jpg", "no/a.jpg", ErrorNumber::PathNotFound},
        {"a.jpg", "folder.jpg", ErrorNumber::PathFileAccess},
        {"pipe.jpg", "b.jpg", ErrorNumber::PathFileAccess},
        {"folder.jpg", "b.jpg", ErrorNumber::PathFileAccess},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform.moveFile(at(c.from), at(c.to), ReplaceMode::Replace), c.expected)
            << c.from << " -> " << c.to;
    }
    EXPECT_EQ(readFile(at("a.jpg")), "content");
    EXPECT_FALSE(QFileInfo::exists(at("b.jpg")));
    EXPECT_TRUE(QFileInfo(at("folder.jpg")).isDir());
}

TEST_F(MoveFileTest, AcrossVolumesCopiesThenDeletesTheSource) {
    test::SmallVolume volume("size=1m");
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const QByteArray content = someBytes(qsizetype{300} * 1024, 3);
    const struct {
        const char* what;
        QString from;
        QString to;
    } cases[] = {
        {"from the tmpfs", volume.filePath("photo.jpg"), at("photo.jpg")},
        {"onto the tmpfs", at("second.jpg"), volume.filePath("second.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.from, content);
        ASSERT_EQ(chmod(QFile::encodeName(c.from).constData(), 0640), 0);
        test::setModificationTime(c.from, kOddTime);
        ASSERT_NE(statOf(c.from).st_dev, statOf(QFileInfo(c.to).path()).st_dev);

        EXPECT_EQ(platform.moveFile(c.from, c.to, ReplaceMode::NeverReplace), ErrorNumber::Success);

        EXPECT_FALSE(QFileInfo::exists(c.from));
        EXPECT_EQ(readFile(c.to), content);
        const struct stat moved = statOf(c.to);
        EXPECT_EQ(moved.st_mode & 07777, 0640u);
        EXPECT_EQ(moved.st_mtim.tv_sec, kOddTime.tv_sec);
        EXPECT_EQ(moved.st_mtim.tv_nsec, kOddTime.tv_nsec);
        EXPECT_TRUE(leftoverTemporaries(QFileInfo(c.to).path()).isEmpty());
    }
}

TEST_F(MoveFileTest, AcrossVolumesNeverReplaceKeepsBoth) {
    test::SmallVolume volume("size=1m");
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    writeFile(at("photo.jpg"), "new");
    writeFile(volume.filePath("photo.jpg"), "old");

    EXPECT_EQ(
        platform.moveFile(at("photo.jpg"), volume.filePath("photo.jpg"), ReplaceMode::NeverReplace),
        ErrorNumber::FileAlreadyExists);
    EXPECT_EQ(readFile(at("photo.jpg")), "new");
    EXPECT_EQ(readFile(volume.filePath("photo.jpg")), "old");
}

TEST_F(MoveFileTest, OntoAFullVolumeKeepsTheSource) {
    test::SmallVolume volume;
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const QByteArray content = someBytes(qsizetype{200} * 1024, 4);
    writeFile(at("big.jpg"), content);
    writeFile(volume.filePath("big.jpg"), "old bytes");

    EXPECT_EQ(platform.moveFile(at("big.jpg"), volume.filePath("big.jpg"), ReplaceMode::Replace),
              ErrorNumber::DiskFull);

    EXPECT_EQ(readFile(at("big.jpg")), content);
    EXPECT_EQ(readFile(volume.filePath("big.jpg")), "old bytes");
    EXPECT_TRUE(leftoverTemporaries(volume.path()).isEmpty());
}

}  // namespace
}  // namespace zubrik
