// SPDX-License-Identifier: MIT
// Moving: a rename on one volume, a durable copy and then the delete across volumes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <utility>
#include <vector>

#include "tests/support/failing_volume.h"
#include "tests/support/platform_test.h"
#include "tests/support/recording_platform.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::isSymlink;
using test::leftoverTemporaries;
using test::makeFolder;
using test::readFile;
using test::someBytes;
using test::statOf;
using test::writeFile;

// Checks moveFile by what it leaves on disk: the bytes under both names, the inode, mode and time,
// the hash it gives back and any temporaries. The first tests stay on one volume; the later ones
// mount a small tmpfs so that source and target lie on different devices and the data has to be
// copied, and they are skipped where it cannot be mounted. The last fixture uses RecordingPlatform
// instead, whose hook and injected failures let a test act between two steps of one move.
constexpr timespec kOddTime{1300000000, 987654321};

using MoveFileTest = test::PlatformTest;

TEST_F(MoveFileTest, OnOneVolumeItIsARename) {
    const FileName from = path("photo.jpg");
    const FileName to = path("sorted/photo.jpg");
    ASSERT_TRUE(makeFolder(path("sorted")));
    writeFile(from, "content");
    // Taken while the source still exists. The same inode at the target afterwards proves a
    // rename, since a copy would be a new file with its own inode.
    const ino_t inode = statOf(from).st_ino;

    EXPECT_EQ(platform.moveFile(from, to, ReplaceMode::NeverReplace), ErrorNumber::Success);

    EXPECT_FALSE(test::exists(from));
    EXPECT_EQ(statOf(to).st_ino, inode);
    EXPECT_EQ(readFile(to), "content");
}

// The move follows the link: the target gets the picture's bytes, the link goes and the original
// stays. Renaming the link itself would carry its relative text along, and from sorted/ it would
// point at sorted/originals/photo.jpg, which does not exist.
TEST_F(MoveFileTest, ALinkArrivesAsThePictureItPointsTo) {
    const FileName original = path("originals/photo.jpg");
    const FileName link = path("link.jpg");
    const FileName to = path("sorted/link.jpg");
    ASSERT_TRUE(makeFolder(path("originals")));
    ASSERT_TRUE(makeFolder(path("sorted")));
    writeFile(original, "content");
    test::makeSymlink(FileName::fromText("originals/photo.jpg"), link);  // relative to its folder

    EXPECT_EQ(platform.moveFile(link, to, ReplaceMode::NeverReplace), ErrorNumber::Success);

    EXPECT_FALSE(isSymlink(link));
    EXPECT_FALSE(isSymlink(to));
    EXPECT_EQ(readFile(to), "content");
    EXPECT_EQ(readFile(original), "content");
}

TEST_F(MoveFileTest, OnOneVolumeReplaceOrNot) {
    const FileName a = path("a.jpg");
    const FileName b = path("b.jpg");
    writeFile(a, "new");
    writeFile(b, "old");

    // The refused move comes first and must leave both files as they were, because the second move
    // starts from the same pair.
    EXPECT_EQ(platform.moveFile(a, b, ReplaceMode::NeverReplace), ErrorNumber::FileAlreadyExists);
    EXPECT_EQ(readFile(a), "new");
    EXPECT_EQ(readFile(b), "old");

    EXPECT_EQ(platform.moveFile(a, b, ReplaceMode::Replace), ErrorNumber::Success);
    EXPECT_FALSE(test::exists(a));
    EXPECT_EQ(readFile(b), "new");
}

TEST_F(MoveFileTest, OntoItselfDoesNothing) {
    const FileName a = path("a.jpg");
    writeFile(a, "content");
    // A second name for the same inode. POSIX rename between two such names does nothing and still
    // reports success, so Success here does not mean that the source name has gone: both names
    // must remain with their content.
    ASSERT_EQ(link(a.data(), path("hard.jpg").data()), 0);
    for (const char* second : {"a.jpg", "hard.jpg"}) {
        EXPECT_EQ(platform.moveFile(a, path(second), ReplaceMode::Replace), ErrorNumber::Success)
            << second;
        EXPECT_EQ(readFile(a), "content");
        EXPECT_EQ(readFile(path("hard.jpg")), "content");
    }
}

TEST_F(MoveFileTest, RefusesWhatCannotBeMoved) {
    writeFile(path("a.jpg"), "content");
    test::makeFifo(path("pipe.jpg"));
    ASSERT_TRUE(makeFolder(path("folder.jpg")));
    // Every case passes Replace, so no refusal comes merely from the target being there. They
    // cover a missing source, a missing target folder, a folder in the target's place, and a FIFO
    // and a folder as the source.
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
        EXPECT_EQ(platform.moveFile(path(c.from), path(c.to), ReplaceMode::Replace), c.expected)
            << c.from << " -> " << c.to;
    }
    // The cases share these files, so a refusal must neither consume its source nor create b.jpg;
    // either would also upset the cases after it.
    EXPECT_EQ(readFile(path("a.jpg")), "content");
    EXPECT_FALSE(test::exists(path("b.jpg")));
    EXPECT_TRUE(test::isFolder(path("folder.jpg")));
}

TEST_F(MoveFileTest, AcrossVolumesCopiesThenDeletesTheSource) {
    test::SmallVolume volume("size=1m");
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const QByteArray content = someBytes(qsizetype{300} * 1024, 3);
    const struct {
        const char* what;
        FileName from;
        FileName to;
    } cases[] = {
        {"from the tmpfs", volume.file("photo.jpg"), path("photo.jpg")},
        {"onto the tmpfs", path("second.jpg"), volume.file("second.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.from, content);
        // 0640 is neither the usual 0644 of a new file nor the 0600 of a private temporary, so
        // finding it at the target shows that the mode was carried over.
        ASSERT_EQ(chmod(c.from.data(), 0640), 0);
        test::setModificationTime(c.from, kOddTime);
        // Guards the test itself: on a single device the move could be a plain rename and the
        // checks below would pass without any copy.
        ASSERT_NE(statOf(c.from).st_dev, statOf(c.to.folder()).st_dev);

        EXPECT_EQ(platform.moveFile(c.from, c.to, ReplaceMode::NeverReplace), ErrorNumber::Success);

        EXPECT_FALSE(test::exists(c.from));
        EXPECT_EQ(readFile(c.to), content);
        const struct stat moved = statOf(c.to);
        EXPECT_EQ(moved.st_mode & 07777, 0640u);
        EXPECT_EQ(moved.st_mtim.tv_sec, kOddTime.tv_sec);
        // The nanoseconds 987654321 use every digit, so a copy that kept only microseconds would
        // give 987654000 and fail here.
        EXPECT_EQ(moved.st_mtim.tv_nsec, kOddTime.tv_nsec);
        EXPECT_TRUE(leftoverTemporaries(c.to.folder()).isEmpty());
    }
}

// Sizes about the copy's largest piece (8 MiB): the source goes only once its every byte has
// arrived, and the hash the move gives is that of the bytes at the target.
TEST_F(MoveFileTest, AcrossVolumesEveryByteArrivesWhateverTheSize) {
    // 24 MiB holds the largest file, 17 MiB and 5 bytes, but not all four together, about 41 MiB.
    // It is enough because each move takes its source off the volume before the next is written.
    test::SmallVolume volume("size=24m");
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    constexpr qsizetype kMiB = qsizetype{1024} * 1024;
    // One byte short of the buffer, exactly full, one byte over so that a second read brings a
    // single byte, and two full buffers with a rest of 1 MiB and 5 bytes.
    const qsizetype sizes[] = {8 * kMiB - 1, 8 * kMiB, 8 * kMiB + 1, 17 * kMiB + 5};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        // The remainders are 6, 7, 8 and 2, so no two sizes pass the same second argument.
        const QByteArray content = someBytes(size, static_cast<unsigned>(size % 13));
        const FileName from = volume.file(QStringLiteral("IMG_0001.JPG"));
        const FileName to = path(QStringLiteral("IMG_%1.JPG").arg(size));
        writeFile(from, content);

        ContentHash written;
        ASSERT_EQ(platform.moveFile(from, to, ReplaceMode::NeverReplace, &written),
                  ErrorNumber::Success);

        EXPECT_FALSE(test::exists(from));
        EXPECT_EQ(readFile(to), content);
        // Checked apart from the comparison below, which could also hold if neither hash were
        // known.
        EXPECT_TRUE(written.known);
        EXPECT_EQ(written, platform.contentHash(to));
    }
}

TEST_F(MoveFileTest, AcrossVolumesNeverReplaceKeepsBoth) {
    test::SmallVolume volume("size=1m");
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const FileName from = path("photo.jpg");
    const FileName to = volume.file("photo.jpg");
    writeFile(from, "new");
    writeFile(to, "old");

    // A rename cannot work between two volumes, so the refusal has to come from the copying path,
    // and it must be the same error as on one volume.
    EXPECT_EQ(platform.moveFile(from, to, ReplaceMode::NeverReplace),
              ErrorNumber::FileAlreadyExists);
    EXPECT_EQ(readFile(from), "new");
    EXPECT_EQ(readFile(to), "old");
}

TEST_F(MoveFileTest, OntoAFullVolumeKeepsTheSource) {
    test::SmallVolume volume;
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const QByteArray content = someBytes(qsizetype{200} * 1024, 4);
    const FileName from = path("big.jpg");
    const FileName to = volume.file("big.jpg");
    writeFile(from, content);
    writeFile(to, "old bytes");

    // Replace allows the old picture to be overwritten, yet it must survive a copy that runs out
    // of space. That rules out truncating the target before the new bytes are all written.
    EXPECT_EQ(platform.moveFile(from, to, ReplaceMode::Replace), ErrorNumber::DiskFull);

    EXPECT_EQ(readFile(from), content);
    EXPECT_EQ(readFile(to), "old bytes");
    // A partial temporary left behind would go on using up a volume that is already full.
    EXPECT_TRUE(leftoverTemporaries(volume.root()).isEmpty());
}

// What a camera or another program does to a file on a FAT card: the same number of bytes
// written over the old ones, the modification time left as it was (fusefat never changes it
// on such a write).
void rewriteInPlace(const FileName& path, const QByteArray& content) {
    const struct stat before = statOf(path);
    // Equal sizes keep the rewrite invisible to a size comparison. A failed ASSERT here leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(before.st_size, content.size());
    // Opened without O_TRUNC, so the inode stays the same and the file is never shorter in
    // between.
    const int fd = open(path.data(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, content.constData(), static_cast<size_t>(content.size()), 0),
              content.size());
    // Put back after the write, which itself moves the modification time. The change time cannot
    // be set this way and still advances.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    ASSERT_EQ(close(fd), 0);
}

// A move across volumes on the recording platform, from a tmpfs (the card) to the test's
// folder.
class CrossVolumeMoveTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        volume = std::make_unique<test::SmallVolume>("size=1m");
        // A skip in SetUp also keeps the test body from running, so the tests below may rely on
        // the volume and both names.
        if (!volume->isMounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
        from = volume->file(QStringLiteral("IMG_0001.JPG"));
        to = test::pathIn(folder, QStringLiteral("IMG_0001.JPG"));
        writeFile(from, kFirst);
    }

    // Both versions have the same length, as rewriteInPlace requires, and differ in content, so a
    // test can tell which one arrived.
    const QByteArray kFirst = someBytes(qsizetype{300} * 1024, 5);
    const QByteArray kSecond = someBytes(qsizetype{300} * 1024, 6);
    QTemporaryDir folder;
    std::unique_ptr<test::SmallVolume> volume;
    RecordingPlatform platform;
    FileName from;
    FileName to;
};

TEST_F(CrossVolumeMoveTest, ASourceRewrittenInPlaceIsNeverDeletedForATornCopy) {
    const struct {
        const char* when;
        Operation step;
        bool sameBytes;  // only its time moves: written again with what it held
        ErrorNumber expected;
    } cases[] = {
        // Read from the start after the rewrite: the second version arrives whole and the
        // source holds it too.
        {"before its first byte is read", Operation::SourceOpened, false, ErrorNumber::Success},
        // The copy holds the first version; the source no longer does.
        {"after its bytes were copied", Operation::SourceCopied, false, ErrorNumber::SourceChanged},
        // What was read of it may be what a cache kept: a file written since is not deleted
        // on the word of its bytes alone.
        {"written again after its bytes were copied", Operation::SourceCopied, true,
         ErrorNumber::SourceChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        writeFile(from, kFirst);
        const QByteArray now = c.sameBytes ? kFirst : kSecond;
        bool rewritten = false;
        platform.beforeOperation = [&](Operation operation, const FileName&) {
            if (operation != c.step || rewritten) return;
            rewritten = true;
            if (c.sameBytes) {
                const timespec later[2] = {{0, UTIME_OMIT}, {kOddTime.tv_sec, kOddTime.tv_nsec}};
                ASSERT_EQ(utimensat(AT_FDCWD, from.data(), later, 0), 0);
            } else {
                rewriteInPlace(from, kSecond);
            }
        };

        EXPECT_EQ(platform.moveFile(from, to, ReplaceMode::NeverReplace), c.expected);
        platform.beforeOperation = nullptr;

        EXPECT_TRUE(rewritten);
        if (c.expected == ErrorNumber::Success) {
            EXPECT_FALSE(test::exists(from));
            EXPECT_EQ(readFile(to), now);
        } else {
            EXPECT_EQ(readFile(from), now);
            EXPECT_FALSE(test::exists(to));
        }
        EXPECT_TRUE(leftoverTemporaries(to.folder()).isEmpty());
        if (test::exists(to)) {
            ASSERT_EQ(unlink(to.data()), 0);
        }
    }
}

TEST_F(CrossVolumeMoveTest, TheCopyAndItsNameAreOnDiskBeforeTheSourceGoes) {
    std::vector<std::pair<Operation, FileName>> steps;
    std::vector<bool> sourceThere;
    // Both lists grow together, so sourceThere[i] tells whether the source existed just before
    // steps[i] was carried out.
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        steps.emplace_back(operation, path);
        sourceThere.push_back(test::exists(from));
    };

    ASSERT_EQ(platform.moveFile(from, to, ReplaceMode::NeverReplace), ErrorNumber::Success);
    platform.beforeOperation = nullptr;

    // Gives the first matching step, or -1 when there is none. The assertions below rule out -1
    // before an index is cast to size_t, where it would become a huge number.
    const auto indexOf = [&steps](Operation operation, const FileName& path) {
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] == std::pair(operation, path)) return static_cast<int>(i);
        }
        return -1;
    };
    const int data = indexOf(Operation::SyncData, to);
    const int name = indexOf(Operation::SyncFolder, to.folder());
    const int removal = indexOf(Operation::DeleteMovedSource, from);
    ASSERT_GE(data, 0);
    ASSERT_GE(name, 0);
    ASSERT_GE(removal, 0);
    // The bytes must be synced before the folder that names them, and the folder before the source
    // is deleted; otherwise a power cut could leave neither file whole.
    EXPECT_LT(data, name);
    EXPECT_LT(name, removal);
    EXPECT_TRUE(sourceThere[static_cast<size_t>(name)]);
    EXPECT_FALSE(test::exists(from));
    EXPECT_EQ(readFile(to), kFirst);
}

TEST_F(CrossVolumeMoveTest, ASourceThatCannotBeDeletedLeavesACompleteCopy) {
    // Fails only the last step, when the copy is already complete. The error of its own tells the
    // caller that the picture now exists in both places, rather than that nothing was moved.
    platform.failWith(Operation::DeleteMovedSource, ErrorNumber::PermissionDenied);

    EXPECT_EQ(platform.moveFile(from, to, ReplaceMode::NeverReplace),
              ErrorNumber::SourceNotDeleted);

    EXPECT_EQ(readFile(from), kFirst);
    EXPECT_EQ(readFile(to), kFirst);
}

struct BehindTheCacheCase {
    const char* what;
    bool move;
    // Expected:
    ErrorNumber error;
    QByteArray (*arrives)(const QByteArray& read, const QByteArray& now);  // at the target
};

std::ostream& operator<<(std::ostream& out, const BehindTheCacheCase& c) { return out << c.what; }

class BehindTheCacheTest : public testing::TestWithParam<BehindTheCacheCase> {};

// A card behind a FUSE driver, rewritten in place by another program while the copy ran (same
// size, time kept): this machine's cache still holds what the copy read, so only a read past
// it tells that the source is not what was copied.
TEST_P(BehindTheCacheTest, ASourceRewrittenBehindTheCacheIsNeverDeleted) {
    const BehindTheCacheCase& c = GetParam();
    if (const QString reason = test::FailingVolume::skipReason(); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    test::FailingVolume card({QStringLiteral("--rewrite-behind-cache")});
    ASSERT_TRUE(card.isMounted()) << card.error().toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray first = someBytes(qsizetype{437} * 1024, 11);
    // Into the backing folder, so that no page of it is cached before the copy reads it.
    test::writeFile(card.backingPath() + QStringLiteral("/IMG_0001.JPG"), first);
    const FileName from = FileName::fromText(card.path() + QStringLiteral("/IMG_0001.JPG"));
    const FileName to = test::pathIn(folder, QStringLiteral("IMG_0001.JPG"));
    card.arm();
    RecordingPlatform platform;

    const ErrorNumber result = c.move ? platform.moveFile(from, to, ReplaceMode::NeverReplace)
                                      : platform.copyFile(from, to, ReplaceMode::NeverReplace);
    card.disarm();

    EXPECT_EQ(result, c.error);
    ASSERT_TRUE(test::exists(from)) << "the source, with the newest bytes, was deleted";
    const QByteArray now = test::readFile(card.backingPath() + QStringLiteral("/IMG_0001.JPG"));
    ASSERT_EQ(now.size(), first.size());
    ASSERT_NE(now, first) << "the card was not rewritten behind the cache";
    const QByteArray arrived = c.arrives(first, now);
    EXPECT_EQ(test::exists(to), !arrived.isNull());
    if (!arrived.isNull()) {
        EXPECT_EQ(readFile(to), arrived);
    }
    EXPECT_TRUE(leftoverTemporaries(to.folder()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BehindTheCacheTest,
    testing::Values(
        // Nothing arrives; the source, which holds the newest bytes, stays.
        BehindTheCacheCase{"move", true, ErrorNumber::SourceChanged,
                           [](const QByteArray&, const QByteArray&) { return QByteArray(); }},
        // A copy is of the file as it was read, and takes nothing away.
        BehindTheCacheCase{"copy", false, ErrorNumber::Success,
                           [](const QByteArray& read, const QByteArray&) { return read; }}),
    [](const auto& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace zubrik
