// The safe copy: complete at the target or nothing changed there, on real folders and volumes.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>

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

constexpr timespec kOddTime{1234567890, 123456789};

// Copies go from the fixture's folder into a second one.
class CopyFileTest : public test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(target.isValid());
    }

    QTemporaryDir& source = folder;
    QTemporaryDir target;
};

TEST_F(CopyFileTest, KeepsContentPermissionBitsAndModificationTime) {
    const QByteArray content = someBytes(5 * 1024 * 1024 + 17, 1);  // several buffers and a tail
    const QString from = source.filePath("photo.jpg");
    writeFile(from, content);
    ASSERT_EQ(chmod(QFile::encodeName(from).constData(), 0444), 0);
    test::setModificationTime(from, kOddTime);

    const QString to = target.filePath("photo.jpg");
    ASSERT_EQ(platform.copyFile(from, to, ReplaceMode::NeverReplace), ErrorNumber::Success);

    EXPECT_EQ(readFile(to), content);
    const struct stat copied = statOf(to);
    EXPECT_EQ(copied.st_mode & 07777, 0444u);
    EXPECT_EQ(copied.st_mtim.tv_sec, kOddTime.tv_sec);
    EXPECT_EQ(copied.st_mtim.tv_nsec, kOddTime.tv_nsec);
    EXPECT_EQ(readFile(from), content);
    EXPECT_TRUE(leftoverTemporaries(target.path()).isEmpty());
}

TEST_F(CopyFileTest, CopiesAnEmptyFile) {
    writeFile(source.filePath("empty.bmp"), {});
    ASSERT_EQ(platform.copyFile(source.filePath("empty.bmp"), target.filePath("empty.bmp"),
                                ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    EXPECT_TRUE(QFileInfo(target.filePath("empty.bmp")).isFile());
    EXPECT_EQ(QFileInfo(target.filePath("empty.bmp")).size(), 0);
}

TEST_F(CopyFileTest, ReplaceSwapsInANewFileInsteadOfOverwritingTheOldOne) {
    const QString from = source.filePath("photo.jpg");
    const QString to = target.filePath("photo.jpg");
    writeFile(from, "new content");
    writeFile(to, "old content");
    ASSERT_EQ(chmod(QFile::encodeName(to).constData(), 0444), 0);
    const int oldTarget = open(QFile::encodeName(to).constData(), O_RDONLY);
    ASSERT_GE(oldTarget, 0);

    EXPECT_EQ(platform.copyFile(from, to, ReplaceMode::Replace), ErrorNumber::Success);

    EXPECT_EQ(readFile(to), "new content");
    // Whoever had the old file open still reads it whole: it was not truncated in place.
    char buffer[32] = {};
    EXPECT_EQ(pread(oldTarget, buffer, sizeof buffer, 0), 11);
    EXPECT_EQ(QByteArray(buffer), "old content");
    close(oldTarget);
    EXPECT_TRUE(leftoverTemporaries(target.path()).isEmpty());
}

TEST_F(CopyFileTest, NeverReplaceLeavesAnExistingTargetAsItWas) {
    const QString from = source.filePath("photo.jpg");
    const QString to = target.filePath("photo.jpg");
    writeFile(from, "new content");
    writeFile(to, "old content");
    const ino_t oldInode = statOf(to).st_ino;

    EXPECT_EQ(platform.copyFile(from, to, ReplaceMode::NeverReplace),
              ErrorNumber::FileAlreadyExists);

    EXPECT_EQ(readFile(to), "old content");
    EXPECT_EQ(statOf(to).st_ino, oldInode);
    EXPECT_TRUE(leftoverTemporaries(target.path()).isEmpty());
}

TEST_F(CopyFileTest, NeverReplaceCountsADanglingLinkAsTaken) {
    writeFile(source.filePath("photo.jpg"), "new content");
    test::makeSymlink(target.filePath("gone.jpg"), target.filePath("photo.jpg"));

    EXPECT_EQ(platform.copyFile(source.filePath("photo.jpg"), target.filePath("photo.jpg"),
                                ReplaceMode::NeverReplace),
              ErrorNumber::FileAlreadyExists);
    EXPECT_FALSE(QFileInfo::exists(target.filePath("gone.jpg")));
}

// Each failure returns its number, leaves no temporary file, and leaves the target as it was.
TEST_F(CopyFileTest, FailuresLeaveNothingBehind) {
    const QString existing = source.filePath("photo.jpg");
    writeFile(existing, "source content");
    test::makeFifo(source.filePath("pipe.jpg"));
    ASSERT_TRUE(QDir(target.path()).mkdir("folder.jpg"));
    ASSERT_EQ(link(QFile::encodeName(existing).constData(),
                   QFile::encodeName(source.filePath("hard.jpg")).constData()),
              0);
    test::makeSymlink(existing, source.filePath("soft.jpg"));

    const struct {
        const char* what;
        QString from;
        QString to;
        ReplaceMode mode;
        ErrorNumber expected;
    } cases[] = {
        {"source missing", source.filePath("nothing.jpg"), target.filePath("nothing.jpg"),
         ReplaceMode::Replace, ErrorNumber::FileNotFound},
        {"source folder missing", source.filePath("no/photo.jpg"), target.filePath("x.jpg"),
         ReplaceMode::Replace, ErrorNumber::FileNotFound},
        {"target folder missing", existing, target.filePath("no/photo.jpg"), ReplaceMode::Replace,
         ErrorNumber::PathNotFound},
        {"target is a folder", existing, target.filePath("folder.jpg"), ReplaceMode::Replace,
         ErrorNumber::PathFileAccess},
        {"source is a folder", target.filePath("folder.jpg"), target.filePath("x.jpg"),
         ReplaceMode::Replace, ErrorNumber::PathFileAccess},
        {"source is a FIFO", source.filePath("pipe.jpg"), target.filePath("pipe.jpg"),
         ReplaceMode::Replace, ErrorNumber::PathFileAccess},
        {"same path", existing, existing, ReplaceMode::Replace, ErrorNumber::Success},
        {"same file by a hard link", existing, source.filePath("hard.jpg"),
         ReplaceMode::NeverReplace, ErrorNumber::Success},
        {"same file by a symbolic link", existing, source.filePath("soft.jpg"),
         ReplaceMode::Replace, ErrorNumber::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool targetExisted = QFileInfo::exists(c.to);
        const QByteArray before = readFile(c.to);

        EXPECT_EQ(platform.copyFile(c.from, c.to, c.mode), c.expected);

        EXPECT_EQ(QFileInfo::exists(c.to), targetExisted);
        EXPECT_EQ(readFile(c.to), before);
        EXPECT_TRUE(leftoverTemporaries(target.path()).isEmpty());
        EXPECT_TRUE(leftoverTemporaries(source.path()).isEmpty());
    }
    EXPECT_EQ(readFile(existing), "source content");
    EXPECT_EQ(QFileInfo(source.filePath("soft.jpg")).symLinkTarget(), existing);
}

TEST_F(CopyFileTest, FullDiskFailsWithDiskFullAndKeepsTheOldTarget) {
    test::SmallVolume volume;
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString from = source.filePath("big.jpg");
    writeFile(from, someBytes(qsizetype{200} * 1024, 2));
    const QString old = volume.filePath("big.jpg");
    writeFile(old, "old bytes");

    EXPECT_EQ(platform.copyFile(from, volume.filePath("new.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::DiskFull);
    EXPECT_FALSE(QFileInfo::exists(volume.filePath("new.jpg")));

    EXPECT_EQ(platform.copyFile(from, old, ReplaceMode::Replace), ErrorNumber::DiskFull);
    EXPECT_EQ(readFile(old), "old bytes");

    EXPECT_TRUE(leftoverTemporaries(volume.path()).isEmpty());
    EXPECT_EQ(QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"big.jpg"});
}

TEST_F(CopyFileTest, ReadOnlyVolumeRefusesTheCopy) {
    test::SmallVolume volume("size=1m");
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    writeFile(volume.filePath("old.jpg"), "old bytes");
    if (!volume.makeReadOnly()) GTEST_SKIP() << "cannot remount read-only";
    writeFile(source.filePath("old.jpg"), "new bytes");

    EXPECT_EQ(platform.copyFile(source.filePath("old.jpg"), volume.filePath("old.jpg"),
                                ReplaceMode::Replace),
              ErrorNumber::PermissionDenied);
    EXPECT_EQ(readFile(volume.filePath("old.jpg")), "old bytes");
}

TEST_F(CopyFileTest, ImmutableTargetIsNotReplaced) {
    const QString from = source.filePath("photo.jpg");
    const QString to = target.filePath("photo.jpg");
    writeFile(from, "new content");
    writeFile(to, "old content");
    test::ImmutableFile immutable(to);
    if (!immutable.isSet()) GTEST_SKIP() << "this file system has no immutable flag";

    EXPECT_EQ(platform.copyFile(from, to, ReplaceMode::Replace), ErrorNumber::PermissionDenied);

    EXPECT_EQ(readFile(to), "old content");
    EXPECT_TRUE(leftoverTemporaries(target.path()).isEmpty());
}

}  // namespace
}  // namespace zubrik
