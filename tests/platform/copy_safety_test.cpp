// SPDX-License-Identifier: MIT
// What makes a copy or move safe beyond its bytes: extended attributes and ACLs kept, leftover
// temporary files cleared, a source that changes or ends early never torn into the target,
// and a source deleted only when it is the file that was copied.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "tests/support/failing_volume.h"
#include "tests/support/killed_run.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"
#include "tests/support/volume_mounts.h"

namespace zubrik {
namespace {

using test::leftoverTemporaries;
using test::makeFolder;
using test::MountedVolume;
using test::readFile;
using test::someBytes;
using test::VolumeKind;
using test::writeFile;

// The value of an extended attribute, or "(none)".
QByteArray attribute(const FileName& path, const char* name) {
    char value[256];
    const ssize_t size = getxattr(path.data(), name, value, sizeof value);
    return size < 0 ? QByteArray("(none)") : QByteArray(value, static_cast<int>(size));
}

// A path as an argument of another program, which gets its very bytes.
QString argument(const FileName& path) { return QFile::decodeName(path.bytes()); }

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

class CopySafetyTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    FileName path(const QString& name) const { return test::pathIn(folder, name); }
    FileName root() const { return test::pathIn(folder); }

    QTemporaryDir folder;
    RecordingPlatform platform;
};

// A user tag and an ACL entry, as setfattr and setfacl leave them, arrive with the copy on
// this disk and on another volume, and with a move across volumes (as GNU mv keeps them).
TEST_F(CopySafetyTest, ExtendedAttributesAndAclsAreKept) {
    test::SmallVolume other("size=4m");
    if (!other.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_TRUE(makeFolder(path("sorted")));
    const struct {
        const char* what;
        bool move;
        FileName target;
    } cases[] = {
        {"copy on one disk", false, path("sorted/copied.jpg")},
        {"copy to another volume", false, other.file("copied.jpg")},
        {"move to another volume", true, other.file("moved.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileName from = path("tagged.jpg");
        writeFile(from, "picture");
        ASSERT_EQ(chmod(from.data(), 0440), 0);
        if (!run("setfattr", {"-n", "user.tag", "-v", "red", argument(from)}) ||
            !run("setfacl", {"-m", "u:nobody:r", argument(from)})) {
            GTEST_SKIP() << "setfattr or setfacl missing, or this disk holds no attributes";
        }
        const QByteArray acl = attribute(from, "system.posix_acl_access");
        ASSERT_NE(acl, "(none)");

        const ErrorNumber result =
            c.move ? platform.moveFile(from, c.target, ReplaceMode::NeverReplace)
                   : platform.copyFile(from, c.target, ReplaceMode::NeverReplace);

        ASSERT_EQ(result, ErrorNumber::Success);
        EXPECT_EQ(readFile(c.target), "picture");
        EXPECT_EQ(attribute(c.target, "user.tag"), "red");
        EXPECT_EQ(attribute(c.target, "system.posix_acl_access"), acl);
        EXPECT_EQ(test::statOf(c.target).st_mode & 07777, 0440u);
        EXPECT_EQ(test::exists(from), !c.move);
        unlink(from.data());
    }
}

// A kill -9 leaves a temporary file behind, with the journal that names it; the next run's
// first transfer into that folder removes both, but never a file whose journal a running copy
// (here another process) still holds, nor a name no journal names, however like ours it looks.
// On this disk and on the cards through FUSE.
class LeftoverTest : public testing::TestWithParam<int> {};

TEST_P(LeftoverTest, StaleTemporariesGoAndLiveOnesStay) {
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    std::unique_ptr<MountedVolume> card;
    FileName target = test::pathIn(local, "target");
    ASSERT_TRUE(makeFolder(target));
    if (GetParam() >= 0) {
        card = std::make_unique<MountedVolume>(static_cast<VolumeKind>(GetParam()));
        if (!card->isMounted()) GTEST_SKIP() << card->skipReason().toStdString();
        target = card->root();
    }
    const auto inTarget = [&target](const QString& name) {
        return target.joined(FileName::fromText(name));
    };
    const QString flockTool = QStringLiteral("/usr/bin/flock");
    if (!QFileInfo(flockTool).isExecutable()) GTEST_SKIP() << "flock (util-linux) is missing";

    const FileName stale = inTarget(".zubrik-Ab12Cd.tmp");
    const FileName live = inTarget(".zubrik-Zz99Yy.tmp");
    // Names of ours that no journal names are someone else's, whatever they look like.
    const QStringList notOurs = {".zubrik-short.tmp",  ".zubrik-Ab12Cd.tmp.jpg",
                                 ".zubrik-Ab-2Cd.tmp", "zubrik-Ab12Cd.tmp",
                                 ".zubrik-Notes1.tmp", ".zubrik-journal-Mine.txt"};
    test::leaveKilledCopy(target, "Ab12Cd", someBytes(4096, 1));
    test::leaveKilledCopy(target, "Zz99Yy", someBytes(4096, 2));
    const FileName liveJournal = inTarget(".zubrik-journal-Zz99Yy");
    for (const QString& name : notOurs) writeFile(inTarget(name), "someone else's");

    // A second process holds the live journal locked, as a running copy does, until killed.
    QProcess holder;
    // One process: the shell opens the file, flock locks that open file, sleep inherits it.
    holder.start("/bin/sh", {"-c", "exec 9<\"$1\" && \"$2\" --exclusive 9 && exec sleep 60", "sh",
                             argument(liveJournal), flockTool});
    ASSERT_TRUE(holder.waitForStarted());
    bool held = false;
    for (int i = 0; i < 500 && !held; ++i) {
        const int fd = open(liveJournal.data(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        if (!held) usleep(10000);
    }
    ASSERT_TRUE(held) << "the second process never took its lock";

    const FileName photo = test::pathIn(local, "photo.jpg");
    writeFile(photo, "picture");
    RealPlatform platform;
    EXPECT_EQ(platform.copyFile(photo, inTarget("photo.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::Success);

    EXPECT_FALSE(test::exists(stale));
    EXPECT_EQ(readFile(live), someBytes(4096, 2));
    EXPECT_TRUE(test::exists(liveJournal));
    for (const QString& name : notOurs) {
        EXPECT_EQ(readFile(inTarget(name)), "someone else's") << name.toStdString();
    }
    EXPECT_EQ(readFile(inTarget("photo.jpg")), "picture");

    // The folder is read for leftovers only at its first transfer of a run: one that appears
    // later (another instance killed meanwhile) waits for the next run, and the live one,
    // its holder now gone, stays for this run too.
    holder.kill();
    holder.waitForFinished();
    test::leaveKilledCopy(target, "Ab12Cd", someBytes(4096, 3));
    const FileName again = test::pathIn(local, "again.jpg");
    writeFile(again, "picture");
    EXPECT_EQ(platform.copyFile(again, inTarget("again.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    EXPECT_TRUE(test::exists(stale));
    EXPECT_TRUE(test::exists(live));

    // The next run clears both, with a move as well.
    RealPlatform nextRun;
    const FileName next = test::pathIn(local, "next.jpg");
    writeFile(next, "picture");
    EXPECT_EQ(nextRun.moveFile(next, inTarget("next.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    EXPECT_FALSE(test::exists(live));
    EXPECT_FALSE(test::exists(stale));
    for (const QString& name : notOurs) EXPECT_TRUE(test::exists(inTarget(name)));
}

INSTANTIATE_TEST_SUITE_P(Folders, LeftoverTest,
                         testing::Values(-1, static_cast<int>(VolumeKind::Fat32Fuse),
                                         static_cast<int>(VolumeKind::ExfatFuse)),
                         [](const testing::TestParamInfo<int>& row) {
                             return row.param < 0 ? std::string("LocalDisk")
                                                  : std::string(MountedVolume::kindName(
                                                        static_cast<VolumeKind>(row.param)));
                         });

// A destination that is not there at the first transfer (a card not yet put in) is searched
// for leftovers once it is.
TEST_F(CopySafetyTest, AFolderThatCameLaterIsStillCleared) {
    const FileName from = path("photo.jpg");
    const FileName to = path("card/photo.jpg");
    writeFile(from, "picture");
    EXPECT_EQ(platform.copyFile(from, to, ReplaceMode::NeverReplace), ErrorNumber::PathNotFound);
    ASSERT_TRUE(makeFolder(path("card")));
    test::leaveKilledCopy(path("card"), "Ab12Cd", someBytes(4096, 1));

    EXPECT_EQ(platform.copyFile(from, to, ReplaceMode::NeverReplace), ErrorNumber::Success);
    EXPECT_TRUE(leftoverTemporaries(path("card")).isEmpty());
}

// The source changes between the moment the copy opened it and its last byte: the copy must
// not take the target's place, and a move (across volumes, so that it copies) keeps its source.
TEST_F(CopySafetyTest, ASourceThatChangesWhileCopiedIsNeverPlaced) {
    test::SmallVolume other("size=16m");
    if (!other.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const QByteArray original = someBytes(qsizetype{3} * 1024 * 1024 + 5, 7);
    const struct {
        const char* what;
        std::function<void(const FileName& source)> change;
    } cases[] = {
        {"ends early (truncated)",
         [](const FileName& source) { ASSERT_EQ(truncate(source.data(), 131072), 0); }},
        {"still being written (grows)",
         [](const FileName& source) {
             const int fd = open(source.data(), O_WRONLY | O_APPEND | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             const QByteArray more = someBytes(65536, 8);
             const ssize_t written = write(fd, more.constData(), 65536);
             close(fd);
             ASSERT_EQ(written, 65536);
         }},
        {"rewritten in place, same size",
         [](const FileName& source) {
             const int fd = open(source.data(), O_RDWR | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             const ssize_t written = write(fd, "changed", 7);
             close(fd);
             ASSERT_EQ(written, 7);
             test::setModificationTime(source, {1500000000, 1});
         }},
    };
    for (const auto& c : cases) {
        for (const bool move : {false, true}) {
            for (const ReplaceMode mode : {ReplaceMode::NeverReplace, ReplaceMode::Replace}) {
                SCOPED_TRACE(std::string(c.what) + (move ? " / move" : " / copy") +
                             (mode == ReplaceMode::Replace ? " over an old target" : ""));
                const FileName from = path("photo.jpg");
                const FileName to = other.file("photo.jpg");
                writeFile(from, original);
                unlink(to.data());
                if (mode == ReplaceMode::Replace) writeFile(to, "old target");
                QByteArray changed;
                platform.beforeOperation = [&](Operation operation, const FileName& opened) {
                    if (operation != Operation::SourceOpened) return;
                    EXPECT_EQ(opened, from);
                    c.change(from);
                    changed = readFile(from);
                };

                EXPECT_EQ(
                    move ? platform.moveFile(from, to, mode) : platform.copyFile(from, to, mode),
                    ErrorNumber::SourceChanged);

                EXPECT_FALSE(changed.isEmpty()) << "the hook did not run";
                EXPECT_EQ(readFile(from), changed);
                EXPECT_EQ(test::exists(to), mode == ReplaceMode::Replace);
                if (mode == ReplaceMode::Replace) {
                    EXPECT_EQ(readFile(to), "old target");
                }
                EXPECT_TRUE(leftoverTemporaries(other.root()).isEmpty());
            }
        }
    }
}

// A sysfs file says 4096 bytes and ends after a few: a file system that ends files early.
TEST_F(CopySafetyTest, AFileThatEndsBeforeItsSizeIsNotCopied) {
    const FileName shortFile = FileName::fromText("/sys/kernel/mm/transparent_hugepage/enabled");
    const qint64 readable = readFile(shortFile).size();
    if (readable == 0 || readable >= test::statOf(shortFile).st_size) {
        GTEST_SKIP() << "no sysfs file that is shorter than its size here";
    }
    EXPECT_EQ(platform.copyFile(shortFile, path("short.txt"), ReplaceMode::NeverReplace),
              ErrorNumber::SourceChanged);
    EXPECT_FALSE(test::exists(path("short.txt")));
    EXPECT_TRUE(leftoverTemporaries(root()).isEmpty());
}

// Another file takes the source's name while the copy runs: the copy of the original is
// complete, but the file now at the source's name is not what was copied and must stay.
TEST_F(CopySafetyTest, AMoveKeepsASourceReplacedDuringTheCopy) {
    test::SmallVolume other("size=8m");
    if (!other.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const FileName from = path("photo.jpg");
    const FileName newcomer = path("newcomer.jpg");
    const FileName to = other.file("photo.jpg");
    writeFile(from, someBytes(qsizetype{1024} * 1024, 3));
    writeFile(newcomer, "a picture that arrived meanwhile");
    platform.beforeOperation = [&](Operation operation, const FileName&) {
        if (operation == Operation::SourceOpened) {
            ASSERT_TRUE(rename(newcomer.data(), from.data()) == 0);
        }
    };

    EXPECT_EQ(platform.moveFile(from, to, ReplaceMode::NeverReplace),
              ErrorNumber::SourceNotDeleted);

    EXPECT_EQ(readFile(to), someBytes(qsizetype{1024} * 1024, 3));
    EXPECT_EQ(readFile(from), "a picture that arrived meanwhile");
}

// The slot is the source folder seen through a second mount (bindfs): a move that replaces
// "the other file" would replace the source itself, then delete it. The folder keeps its
// picture, and the user hears that the source was kept.
TEST_F(CopySafetyTest, ASecondMountOfTheSourceFolderNeverEmptiesIt) {
    MountedVolume again(VolumeKind::SecondMount, folder.path());
    if (!again.isMounted()) GTEST_SKIP() << again.skipReason().toStdString();
    const QByteArray content = someBytes(qsizetype{512} * 1024, 4);
    const FileName from = path("photo.jpg");
    const FileName through = again.file("photo.jpg");
    writeFile(from, content);
    ASSERT_FALSE(platform.isSameFile(from, through)) << "the second mount shows the same device";

    EXPECT_EQ(platform.moveFile(from, through, ReplaceMode::Replace),
              ErrorNumber::SourceNotDeleted);
    EXPECT_EQ(readFile(from), content);
    EXPECT_EQ(platform.copyFile(from, through, ReplaceMode::Replace), ErrorNumber::Success);
    EXPECT_EQ(readFile(from), content);
    EXPECT_EQ(platform.moveFile(from, through, ReplaceMode::NeverReplace),
              ErrorNumber::FileAlreadyExists);
    EXPECT_EQ(readFile(from), content);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
}

// Another program renames the slot folder while a copy or a move goes into it, or puts a link
// to another folder in its place: the transfer fails as for a folder that is not there, and
// nothing of it is left, neither in the folder wherever it went nor where the link leads. The
// copy is held at its steps by the platform's hooks: before its temporary is made, and when
// that is complete. On this disk, and on a volume without links or RENAME_NOREPLACE (as FAT
// through FUSE), where the copy would hold its name with a claim.
TEST_F(CopySafetyTest, AFolderMovedDuringATransferKeepsNothingOfIt) {
    test::SmallVolume other("size=16m");
    if (!other.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    std::unique_ptr<test::FailingVolume> noLinks;
    if (test::FailingVolume::skipReason().isEmpty()) {
        noLinks = std::make_unique<test::FailingVolume>(
            QStringList{QStringLiteral("--no-link"), QStringLiteral("--no-rename-noreplace")});
        ASSERT_TRUE(noLinks->isMounted()) << noLinks->error().toStdString();
    }
    const QByteArray picture = someBytes(qsizetype{3} * 1024 * 1024 + 17, 5);
    int n = 0;
    for (const bool onNoLinks : {false, true}) {
        if (onNoLinks && !noLinks) continue;
        const FileName area = onNoLinks ? FileName::fromText(noLinks->path()) : root();
        for (const Operation when : {Operation::SourceOpened, Operation::SourceCopied}) {
            for (const bool link : {false, true}) {
                for (const bool move : {false, true}) {
                    SCOPED_TRACE(
                        std::string(onNoLinks ? "no links" : "this disk") +
                        (when == Operation::SourceOpened ? ", at the start" : ", once copied") +
                        (link ? ", a link put in its place" : ", renamed") +
                        (move ? ", move" : ", copy"));
                    const QString round = QString::number(++n);
                    const FileName slot = test::pathIn(area, "slot" + round);
                    const FileName moved = test::pathIn(area, "moved" + round);
                    const FileName elsewhere = test::pathIn(area, "elsewhere" + round);
                    ASSERT_TRUE(makeFolder(slot) && makeFolder(elsewhere));
                    // Across volumes, so that the move copies too.
                    const FileName from = other.file("photo" + round + ".jpg");
                    writeFile(from, picture);
                    platform.beforeOperation = [&](Operation operation, const FileName&) {
                        if (operation != when) return;
                        platform.beforeOperation = nullptr;
                        ASSERT_EQ(rename(slot.data(), moved.data()), 0);
                        if (link) test::makeSymlink(elsewhere, slot);
                    };
                    const FileName to = test::pathIn(slot, QStringLiteral("photo.jpg"));

                    const ErrorNumber result =
                        move ? platform.moveFile(from, to, ReplaceMode::NeverReplace)
                             : platform.copyFile(from, to, ReplaceMode::NeverReplace);

                    EXPECT_EQ(result, ErrorNumber::PathNotFound);
                    EXPECT_EQ(readFile(from), picture);
                    const auto everything = [](const FileName& where) {
                        return QDir(QFile::decodeName(where.bytes()))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot);
                    };
                    EXPECT_EQ(everything(moved), QStringList());
                    EXPECT_EQ(everything(elsewhere), QStringList());
                    unlink(slot.data());
                    unlink(from.data());
                    rmdir(moved.data());
                    rmdir(elsewhere.data());
                }
            }
        }
    }
}

}  // namespace
}  // namespace zubrik
