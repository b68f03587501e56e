// What makes a copy or move safe beyond its bytes: extended attributes and ACLs kept, leftover
// temporary files cleared, a source that changes or ends early never torn into the target,
// and a source deleted only when it is the file that was copied.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "tests/support/recording_platform.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"
#include "tests/support/volume_mounts.h"

namespace zubrik {
namespace {

using test::leftoverTemporaries;
using test::MountedVolume;
using test::readFile;
using test::someBytes;
using test::VolumeKind;
using test::writeFile;

// The value of an extended attribute, or "(none)".
QByteArray attribute(const QString& path, const char* name) {
    char value[256];
    const ssize_t size = getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return size < 0 ? QByteArray("(none)") : QByteArray(value, static_cast<int>(size));
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

class CopySafetyTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString at(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    RecordingPlatform platform;
};

// A user tag and an ACL entry, as setfattr and setfacl leave them, arrive with the copy on
// this disk and on another volume, and with a move across volumes (as GNU mv keeps them).
TEST_F(CopySafetyTest, ExtendedAttributesAndAclsAreKept) {
    test::SmallVolume other("size=4m");
    if (!other.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_TRUE(QDir(folder.path()).mkdir("sorted"));
    const struct {
        const char* what;
        bool move;
        QString target;
    } cases[] = {
        {"copy on one disk", false, at("sorted/copied.jpg")},
        {"copy to another volume", false, other.filePath("copied.jpg")},
        {"move to another volume", true, other.filePath("moved.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString from = at("tagged.jpg");
        writeFile(from, "picture");
        ASSERT_EQ(chmod(QFile::encodeName(from).constData(), 0440), 0);
        if (!run("setfattr", {"-n", "user.tag", "-v", "red", from}) ||
            !run("setfacl", {"-m", "u:nobody:r", from})) {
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
        EXPECT_EQ(QFileInfo::exists(from), !c.move);
        QFile::remove(from);
    }
}

// A kill -9 leaves a temporary file behind; the next run's first transfer into that folder
// removes it, but never a file a running copy (here another process) still holds, nor a name
// of someone else's. On this disk and on the cards through FUSE.
class LeftoverTest : public testing::TestWithParam<int> {};

TEST_P(LeftoverTest, StaleTemporariesGoAndLiveOnesStay) {
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    std::unique_ptr<MountedVolume> card;
    QString target = local.filePath("target");
    ASSERT_TRUE(QDir().mkdir(target));
    if (GetParam() >= 0) {
        card = std::make_unique<MountedVolume>(static_cast<VolumeKind>(GetParam()));
        if (!card->isMounted()) GTEST_SKIP() << card->skipReason().toStdString();
        target = card->path();
    }
    const QString flockTool = QStringLiteral("/usr/bin/flock");
    if (!QFileInfo(flockTool).isExecutable()) GTEST_SKIP() << "flock (util-linux) is missing";

    const QString stale = target + "/.zubrik-Ab12Cd.tmp";
    const QString live = target + "/.zubrik-Zz99Yy.tmp";
    const QStringList notOurs = {".zubrik-short.tmp", ".zubrik-Ab12Cd.tmp.jpg",
                                 ".zubrik-Ab-2Cd.tmp", "zubrik-Ab12Cd.tmp"};
    writeFile(stale, someBytes(4096, 1));
    writeFile(live, someBytes(4096, 2));
    for (const QString& name : notOurs) writeFile(target + "/" + name, "someone else's");

    // A second process holds the live one locked, as a running copy does, until killed.
    QProcess holder;
    // One process: the shell opens the file, flock locks that open file, sleep inherits it.
    holder.start("/bin/sh", {"-c", "exec 9<\"$1\" && \"$2\" --exclusive 9 && exec sleep 60", "sh",
                             live, flockTool});
    ASSERT_TRUE(holder.waitForStarted());
    bool held = false;
    for (int i = 0; i < 500 && !held; ++i) {
        const int fd = open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        if (!held) usleep(10000);
    }
    ASSERT_TRUE(held) << "the second process never took its lock";

    writeFile(local.filePath("photo.jpg"), "picture");
    RealPlatform platform;
    EXPECT_EQ(platform.copyFile(local.filePath("photo.jpg"), target + "/photo.jpg",
                                ReplaceMode::NeverReplace),
              ErrorNumber::Success);

    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(readFile(live), someBytes(4096, 2));
    for (const QString& name : notOurs) {
        EXPECT_EQ(readFile(target + "/" + name), "someone else's") << name.toStdString();
    }
    EXPECT_EQ(readFile(target + "/photo.jpg"), "picture");

    // The folder is read for leftovers only at its first transfer of a run: one that appears
    // later (another instance killed meanwhile) waits for the next run, and the live one,
    // its holder now gone, stays for this run too.
    holder.kill();
    holder.waitForFinished();
    writeFile(stale, someBytes(4096, 3));
    writeFile(local.filePath("again.jpg"), "picture");
    EXPECT_EQ(platform.copyFile(local.filePath("again.jpg"), target + "/again.jpg",
                                ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    EXPECT_TRUE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(live));

    // The next run clears both, with a move as well.
    RealPlatform nextRun;
    writeFile(local.filePath("next.jpg"), "picture");
    EXPECT_EQ(nextRun.moveFile(local.filePath("next.jpg"), target + "/next.jpg",
                               ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    EXPECT_FALSE(QFileInfo::exists(live));
    EXPECT_FALSE(QFileInfo::exists(stale));
    for (const QString& name : notOurs) EXPECT_TRUE(QFileInfo::exists(target + "/" + name));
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
    writeFile(at("photo.jpg"), "picture");
    EXPECT_EQ(platform.copyFile(at("photo.jpg"), at("card/photo.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::PathNotFound);
    ASSERT_TRUE(QDir(folder.path()).mkdir("card"));
    writeFile(at("card/.zubrik-Ab12Cd.tmp"), someBytes(4096, 1));

    EXPECT_EQ(platform.copyFile(at("photo.jpg"), at("card/photo.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    EXPECT_TRUE(leftoverTemporaries(at("card")).isEmpty());
}

// The source changes between the moment the copy opened it and its last byte: the copy must
// not take the target's place, and a move (across volumes, so that it copies) keeps its source.
TEST_F(CopySafetyTest, ASourceThatChangesWhileCopiedIsNeverPlaced) {
    test::SmallVolume other("size=16m");
    if (!other.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const QByteArray original = someBytes(3 * 1024 * 1024 + 5, 7);
    const struct {
        const char* what;
        std::function<void(const QString& source)> change;
    } cases[] = {
        {"ends early (truncated)",
         [](const QString& source) { ASSERT_TRUE(QFile::resize(source, 131072)); }},
        {"still being written (grows)",
         [](const QString& source) {
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::Append));
             ASSERT_EQ(file.write(someBytes(65536, 8)), 65536);
         }},
        {"rewritten in place, same size",
         [](const QString& source) {
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_EQ(file.write("changed"), 7);
             file.close();
             test::setModificationTime(source, {1500000000, 1});
         }},
    };
    for (const auto& c : cases) {
        for (const bool move : {false, true}) {
            for (const ReplaceMode mode : {ReplaceMode::NeverReplace, ReplaceMode::Replace}) {
                SCOPED_TRACE(std::string(c.what) + (move ? " / move" : " / copy") +
                             (mode == ReplaceMode::Replace ? " over an old target" : ""));
                const QString from = at("photo.jpg");
                const QString to = other.filePath("photo.jpg");
                writeFile(from, original);
                QFile::remove(to);
                if (mode == ReplaceMode::Replace) writeFile(to, "old target");
                QByteArray changed;
                platform.beforeOperation = [&](Operation operation, const QString& path) {
                    if (operation != Operation::SourceOpened) return;
                    EXPECT_EQ(path, from);
                    c.change(from);
                    changed = readFile(from);
                };

                EXPECT_EQ(
                    move ? platform.moveFile(from, to, mode) : platform.copyFile(from, to, mode),
                    ErrorNumber::SourceChanged);

                EXPECT_FALSE(changed.isEmpty()) << "the hook did not run";
                EXPECT_EQ(readFile(from), changed);
                EXPECT_EQ(QFileInfo::exists(to), mode == ReplaceMode::Replace);
                if (mode == ReplaceMode::Replace) {
                    EXPECT_EQ(readFile(to), "old target");
                }
                EXPECT_TRUE(leftoverTemporaries(other.path()).isEmpty());
            }
        }
    }
}

// A sysfs file says 4096 bytes and ends after a few: a file system that ends files early.
TEST_F(CopySafetyTest, AFileThatEndsBeforeItsSizeIsNotCopied) {
    const QString shortFile = QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled");
    const qint64 readable = readFile(shortFile).size();
    if (readable == 0 || readable >= QFileInfo(shortFile).size()) {
        GTEST_SKIP() << "no sysfs file that is shorter than its size here";
    }
    EXPECT_EQ(platform.copyFile(shortFile, at("short.txt"), ReplaceMode::NeverReplace),
              ErrorNumber::SourceChanged);
    EXPECT_FALSE(QFileInfo::exists(at("short.txt")));
    EXPECT_TRUE(leftoverTemporaries(folder.path()).isEmpty());
}

// Another file takes the source's name while the copy runs: the copy of the original is
// complete, but the file now at the source's name is not what was copied and must stay.
TEST_F(CopySafetyTest, AMoveKeepsASourceReplacedDuringTheCopy) {
    test::SmallVolume other("size=8m");
    if (!other.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString from = at("photo.jpg");
    writeFile(from, someBytes(qsizetype{1024} * 1024, 3));
    writeFile(at("newcomer.jpg"), "a picture that arrived meanwhile");
    platform.beforeOperation = [&](Operation operation, const QString&) {
        if (operation == Operation::SourceOpened) {
            ASSERT_TRUE(rename(QFile::encodeName(at("newcomer.jpg")).constData(),
                               QFile::encodeName(from).constData()) == 0);
        }
    };

    EXPECT_EQ(platform.moveFile(from, other.filePath("photo.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::SourceNotDeleted);

    EXPECT_EQ(readFile(other.filePath("photo.jpg")), someBytes(qsizetype{1024} * 1024, 3));
    EXPECT_EQ(readFile(from), "a picture that arrived meanwhile");
}

// The slot is the source folder seen through a second mount (bindfs): a move that replaces
// "the other file" would replace the source itself, then delete it. The folder keeps its
// picture, and the user hears that the source was kept.
TEST_F(CopySafetyTest, ASecondMountOfTheSourceFolderNeverEmptiesIt) {
    MountedVolume again(VolumeKind::SecondMount, folder.path());
    if (!again.isMounted()) GTEST_SKIP() << again.skipReason().toStdString();
    const QByteArray content = someBytes(qsizetype{512} * 1024, 4);
    const QString from = at("photo.jpg");
    const QString through = again.filePath("photo.jpg");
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

}  // namespace
}  // namespace zubrik
