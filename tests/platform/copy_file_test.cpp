// SPDX-License-Identifier: MIT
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

// Both parts are nonzero, so lost precision shows: a copy that kept whole microseconds would give
// 123456000 nanoseconds instead of 123456789.
constexpr timespec kOddTime{1234567890, 123456789};

// Copies go from the fixture's folder into a second one.
class CopyFileTest : public test::PlatformTest {
protected:
    void SetUp() override {
        // Overriding SetUp hides the base fixture's own, which has to be called explicitly to run.
        PlatformTest::SetUp();
        ASSERT_TRUE(target.isValid());
    }

    FileName inSource(const QString& name) const { return path(name); }
    FileName inTarget(const QString& name) const { return test::pathIn(target, name); }
    FileName targetFolder() const { return test::pathIn(target); }

    // Separate from the source folder, so a check for leftovers here sees what the copy made and
    // not the files a test prepared as sources.
    QTemporaryDir target;
};

TEST_F(CopyFileTest, KeepsContentPermissionBitsAndModificationTime) {
    const QByteArray content =
        someBytes(qsizetype{5} * 1024 * 1024 + 17, 1);  // a photo's size, no whole page
    const FileName from = inSource("photo.jpg");
    writeFile(from, content);
    // The mode is set after writing, since a file with mode 0444 could not be opened for writing
    // by an ordinary user. The time comes last for a like reason: writing would change it.
    ASSERT_EQ(chmod(from.data(), 0444), 0);
    test::setModificationTime(from, kOddTime);

    const FileName to = inTarget("photo.jpg");
    ASSERT_EQ(platform.copyFile(from, to, ReplaceMode::NeverReplace), ErrorNumber::Success);

    EXPECT_EQ(readFile(to), content);
    const struct stat copied = statOf(to);
    // The mask drops the file type: a regular file's st_mode of 0100444 becomes 0444, while the
    // set-id and sticky bits stay in the comparison.
    EXPECT_EQ(copied.st_mode & 07777, 0444u);
    EXPECT_EQ(copied.st_mtim.tv_sec, kOddTime.tv_sec);
    EXPECT_EQ(copied.st_mtim.tv_nsec, kOddTime.tv_nsec);
    EXPECT_EQ(readFile(from), content);
    EXPECT_TRUE(leftoverTemporaries(targetFolder()).isEmpty());
}

// Sizes about the pieces the copy moves (the first, read while the journal is synced, 64 KiB;
// the largest 8 MiB): each byte arrives once and in order, and the hash the copy gives is
// that of the bytes that arrived.
TEST_F(CopyFileTest, EveryByteArrivesOnceWhateverTheSize) {
    constexpr qsizetype kKiB = 1024;
    constexpr qsizetype kMiB = 1024 * kKiB;
    const qsizetype sizes[] = {1,        64 * kKiB - 1, 64 * kKiB,    64 * kKiB + 1, 8 * kMiB - 1,
                               8 * kMiB, 8 * kMiB + 1,  17 * kMiB + 5};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QByteArray content = someBytes(size, static_cast<unsigned>(size % 11));
        const QString name = QStringLiteral("photo%1.jpg").arg(size);
        const FileName from = inSource(name);
        const FileName to = inTarget(name);
        writeFile(from, content);

        ContentHash written;
        ASSERT_EQ(platform.copyFile(from, to, ReplaceMode::NeverReplace, &written),
                  ErrorNumber::Success);

        EXPECT_EQ(readFile(to), content);
        EXPECT_TRUE(written.known);
        EXPECT_EQ(written, platform.contentHash(to));
        EXPECT_TRUE(leftoverTemporaries(targetFolder()).isEmpty());
    }
}

TEST_F(CopyFileTest, CopiesAnEmptyFile) {
    const FileName to = inTarget("empty.bmp");
    writeFile(inSource("empty.bmp"), {});
    ASSERT_EQ(platform.copyFile(inSource("empty.bmp"), to, ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    // An empty copy has no bytes to compare, so the test asks for a regular file of size 0 at the
    // target.
    EXPECT_TRUE(S_ISREG(statOf(to).st_mode));
    EXPECT_EQ(statOf(to).st_size, 0);
}

TEST_F(CopyFileTest, ReplaceSwapsInANewFileInsteadOfOverwritingTheOldOne) {
    const FileName from = inSource("photo.jpg");
    const FileName to = inTarget("photo.jpg");
    writeFile(from, "new content");
    writeFile(to, "old content");
    // A read-only target must not stop Replace. Putting a new file under the name needs write
    // permission on the folder, not on the old file.
    ASSERT_EQ(chmod(to.data(), 0444), 0);
    // Opened before the copy: the descriptor keeps the old file alive after its name has passed to
    // the new one.
    const int oldTarget = open(to.data(), O_RDONLY);
    ASSERT_GE(oldTarget, 0);

    EXPECT_EQ(platform.copyFile(from, to, ReplaceMode::Replace), ErrorNumber::Success);

    EXPECT_EQ(readFile(to), "new content");
    // Whoever had the old file open still reads it whole: it was not truncated in place.
    char buffer[32] = {};
    // "old content" is 11 bytes long. The buffer starts as zeros, so the bytes after the text end
    // the string for the comparison below.
    EXPECT_EQ(pread(oldTarget, buffer, sizeof buffer, 0), 11);
    EXPECT_EQ(QByteArray(buffer), "old content");
    close(oldTarget);
    EXPECT_TRUE(leftoverTemporaries(targetFolder()).isEmpty());
}

TEST_F(CopyFileTest, NeverReplaceLeavesAnExistingTargetAsItWas) {
    const FileName from = inSource("photo.jpg");
    const FileName to = inTarget("photo.jpg");
    writeFile(from, "new content");
    writeFile(to, "old content");
    // Equal content alone would not rule out a file removed and written again; the same inode
    // shows that the old file itself stayed.
    const ino_t oldInode = statOf(to).st_ino;

    EXPECT_EQ(platform.copyFile(from, to, ReplaceMode::NeverReplace),
              ErrorNumber::FileAlreadyExists);

    EXPECT_EQ(readFile(to), "old content");
    EXPECT_EQ(statOf(to).st_ino, oldInode);
    EXPECT_TRUE(leftoverTemporaries(targetFolder()).isEmpty());
}

TEST_F(CopyFileTest, NeverReplaceCountsADanglingLinkAsTaken) {
    writeFile(inSource("photo.jpg"), "new content");
    // photo.jpg is a link to gone.jpg, which does not exist. A check that follows links would take
    // the name for free, and writing through the link would create gone.jpg, which the last line
    // rules out.
    test::makeSymlink(inTarget("gone.jpg"), inTarget("photo.jpg"));

    EXPECT_EQ(
        platform.copyFile(inSource("photo.jpg"), inTarget("photo.jpg"), ReplaceMode::NeverReplace),
        ErrorNumber::FileAlreadyExists);
    EXPECT_FALSE(test::exists(inTarget("gone.jpg")));
}

// Each failure returns its number, leaves no temporary file, and leaves the target as it was.
TEST_F(CopyFileTest, FailuresLeaveNothingBehind) {
    const FileName existing = inSource("photo.jpg");
    writeFile(existing, "source content");
    // Opening a FIFO for reading normally blocks until a writer appears, so a copy that opened it
    // like a plain file would hang here instead of returning an error.
    test::makeFifo(inSource("pipe.jpg"));
    ASSERT_TRUE(test::makeFolder(inTarget("folder.jpg")));
    // The hard link and the symbolic link give the source two more names, for the rows where
    // source and target are one file.
    ASSERT_EQ(link(existing.data(), inSource("hard.jpg").data()), 0);
    test::makeSymlink(existing, inSource("soft.jpg"));

    const struct {
        const char* what;
        FileName from;
        FileName to;
        ReplaceMode mode;
        // A missing source gives FileNotFound even when its folder is missing too, while a missing
        // target folder gives PathNotFound. Copying a file onto itself counts as Success, in
        // either mode, with nothing changed.
        ErrorNumber expected;
    } cases[] = {
        {"source missing", inSource("nothing.jpg"), inTarget("nothing.jpg"), ReplaceMode::Replace,
         ErrorNumber::FileNotFound},
        {"source folder missing", inSource("no/photo.jpg"), inTarget("x.jpg"), ReplaceMode::Replace,
         ErrorNumber::FileNotFound},
        {"target folder missing", existing, inTarget("no/photo.jpg"), ReplaceMode::Replace,
         ErrorNumber::PathNotFound},
        {"target is a folder", existing, inTarget("folder.jpg"), ReplaceMode::Replace,
         ErrorNumber::PathFileAccess},
        {"source is a folder", inTarget("folder.jpg"), inTarget("x.jpg"), ReplaceMode::Replace,
         ErrorNumber::PathFileAccess},
        {"source is a FIFO", inSource("pipe.jpg"), inTarget("pipe.jpg"), ReplaceMode::Replace,
         ErrorNumber::PathFileAccess},
        {"same path", existing, existing, ReplaceMode::Replace, ErrorNumber::Success},
        {"same file by a hard link", existing, inSource("hard.jpg"), ReplaceMode::NeverReplace,
         ErrorNumber::Success},
        {"same file by a symbolic link", existing, inSource("soft.jpg"), ReplaceMode::Replace,
         ErrorNumber::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The state before the call is recorded so that one set of checks serves every row: a
        // target that was missing must stay missing, and one that existed must keep its content.
        // This holds for the Success rows too, as their target is the source.
        const bool targetExisted = test::exists(c.to);
        const QByteArray before = readFile(c.to);

        EXPECT_EQ(platform.copyFile(c.from, c.to, c.mode), c.expected);

        EXPECT_EQ(test::exists(c.to), targetExisted);
        EXPECT_EQ(readFile(c.to), before);
        EXPECT_TRUE(leftoverTemporaries(targetFolder()).isEmpty());
        // The source folder is checked as well, because the same-file rows have their target
        // there.
        EXPECT_TRUE(leftoverTemporaries(root()).isEmpty());
    }
    EXPECT_EQ(readFile(existing), "source content");
    // Replace must not have swapped the symbolic link for a regular file.
    EXPECT_EQ(test::linkTarget(inSource("soft.jpg")), existing);
}

TEST_F(CopyFileTest, FullDiskFailsWithDiskFullAndKeepsTheOldTarget) {
    test::SmallVolume volume;
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const FileName from = inSource("big.jpg");
    // These 204800 bytes must be more than the volume can hold, or the copies below would succeed.
    // The small old file is written while there is still room.
    writeFile(from, someBytes(qsizetype{200} * 1024, 2));
    const FileName old = volume.file("big.jpg");
    writeFile(old, "old bytes");

    EXPECT_EQ(platform.copyFile(from, volume.file("new.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::DiskFull);
    EXPECT_FALSE(test::exists(volume.file("new.jpg")));

    // The second copy meets a full disk with a file already under the name. Its old bytes survive
    // only if they are not given up before the new ones are complete.
    EXPECT_EQ(platform.copyFile(from, old, ReplaceMode::Replace), ErrorNumber::DiskFull);
    EXPECT_EQ(readFile(old), "old bytes");

    EXPECT_TRUE(leftoverTemporaries(volume.root()).isEmpty());
    // The whole listing, hidden names included, also catches a leftover whose name the check above
    // does not recognise.
    EXPECT_EQ(QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"big.jpg"});
}

TEST_F(CopyFileTest, ReadOnlyVolumeRefusesTheCopy) {
    // With 1 MiB the few new bytes would fit, so the refusal comes from the read-only state and
    // not from lack of space. The old file has to be written before the remount.
    test::SmallVolume volume("size=1m");
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const FileName old = volume.file("old.jpg");
    writeFile(old, "old bytes");
    if (!volume.makeReadOnly()) GTEST_SKIP() << "cannot remount read-only";
    writeFile(inSource("old.jpg"), "new bytes");

    EXPECT_EQ(platform.copyFile(inSource("old.jpg"), old, ReplaceMode::Replace),
              ErrorNumber::PermissionDenied);
    EXPECT_EQ(readFile(old), "old bytes");
}

TEST_F(CopyFileTest, ImmutableTargetIsNotReplaced) {
    const FileName from = inSource("photo.jpg");
    const FileName to = inTarget("photo.jpg");
    writeFile(from, "new content");
    writeFile(to, "old content");
    // Set after the content is written, because an immutable file refuses writing. The object
    // lives to the end of the test body, which is before the fixture's folder is removed.
    test::ImmutableFile immutable(to);
    if (!immutable.isSet()) GTEST_SKIP() << "this file system has no immutable flag";

    // Unlike mode 0444, the immutable flag also forbids renaming another file over this one, even
    // in a writable folder. The copy must report that, and clear away any temporary file it made
    // by then.
    EXPECT_EQ(platform.copyFile(from, to, ReplaceMode::Replace), ErrorNumber::PermissionDenied);

    EXPECT_EQ(readFile(to), "old content");
    EXPECT_TRUE(leftoverTemporaries(targetFolder()).isEmpty());
}

}  // namespace
}  // namespace zubrik
