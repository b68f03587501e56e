// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUtf8StringView>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "tests/support/failing_volume.h"
#include "tests/support/printers.h"
#include "tests/support/real_platform.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"
#include "tests/support/volume_mounts.h"

namespace zubrik {
namespace {

using test::readFile;
using test::statOf;
using test::writeFile;

// café.jpg in Latin-1: not valid UTF-8, so only its bytes name it.
const QByteArray kLatin1Name("caf\xe9.jpg");

// Made and read by the bytes, past the program's own file functions.
void writeBytesAt(const QByteArray& path, const QByteArray& content) {
    // O_EXCL makes the call fail when the name is already taken, so a test can't write over a file
    // it forgot about. The raw calls pass the bytes of the path to the kernel as they are, with no
    // text conversion that could change a name that is not UTF-8.
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toHex().toStdString();
    ASSERT_EQ(write(fd, content.constData(), content.size()), content.size());
    ASSERT_EQ(close(fd), 0);
}

// Returns the marker "(missing)" instead of failing, so a comparison in the caller shows at once
// that the file could not be opened. AutoCloseHandle hands the descriptor to the QFile, which
// closes it when it goes out of scope.
QByteArray readBytesAt(const QByteArray& path) {
    QFile file;
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // Reached with a valid descriptor only when QFile did not take it over, so it has to be
        // closed by hand here.
        if (fd >= 0) close(fd);
        return "(missing)";
    }
    return file.readAll();
}

// Lists the entry names as raw bytes, hidden ones included, in whatever order readdir gives them.
// A folder that cannot be opened gives an empty list, just as an empty folder does, so an empty
// result means that no entry was found and not that the folder exists.
std::vector<QByteArray> namesAt(const QByteArray& folder) {
    std::vector<QByteArray> names;
    DIR* dir = opendir(folder.constData());
    if (dir == nullptr) return names;
    for (const dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Comparing the spaced hex text instead of the bytes makes a failed expectation readable when a
// name holds bytes that are not UTF-8.
std::string hex(const QByteArray& bytes) { return bytes.toHex(' ').toStdString(); }

// QTemporaryDir cannot remove names that are not UTF-8, so they go here, by their bytes.
void removeTree(const QString& folder) {
    // FTW_DEPTH visits what is in a folder before the folder itself, so each folder is empty by
    // the time remove() gets to it. FTW_PHYS keeps the walk from following symbolic links: a link
    // planted by a test is removed as a link and its target is left alone. The 8 limits how many
    // folders are held open at once, and a failed remove() returns non-zero, which ends the walk.
    nftw(
        QFile::encodeName(folder).constData(),
        [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 8,
        FTW_DEPTH | FTW_PHYS);
}

// Gives each test two fresh folders: `root` for the files being trashed and `dataHome`, under
// which the home trash appears as "Trash". Both come from QTemporaryDir's default place, so they
// normally share one volume and a hard link can reach from one to the other.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && dataHome.isValid());
        // The variable belongs to the whole process and outlives the test, so it is set anew for
        // each one. The platform member is already constructed at this point, so these tests need
        // the variable to be read when the trash is used and not when the platform is made.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    }
    void TearDown() override {
        // The trees go before the QTemporaryDir members are destroyed, because their own removal
        // can't handle the names that are not UTF-8.
        removeTree(root.path());
        removeTree(dataHome.path());
    }

    // The name is relative to the trash folder: "files/a.jpg" gives Trash/files/a.jpg under the
    // data home, and an empty name stands for the trash folder itself.
    FileName homeTrash(const QString& name) const {
        return test::pathIn(dataHome, QStringLiteral("Trash/") + name);
    }
    FileName at(const QString& name) const { return test::pathIn(root, name); }

    QTemporaryDir root;
    QTemporaryDir dataHome;
    RealPlatform platform;
};

TEST_F(TrashTest, AFileOnTheHomeVolumeIsLinkedIntoTheHomeTrashWithItsRecord) {
    // The space and the percent sign both need encoding in the record, which turns the name into
    // "a%20b%25.jpg" there. The names under files/ and info/ keep the plain characters.
    const FileName file = at(QStringLiteral("a b%.jpg"));
    writeFile(file, "old");
    const TrashResult result = platform.keepInTrash(file);
    ASSERT_EQ(result.error, ErrorNumber::Success);
    EXPECT_EQ(result.trashed.path, homeTrash(QStringLiteral("files/a b%.jpg")));
    EXPECT_EQ(result.trashed.infoPath, homeTrash(QStringLiteral("info/a b%.jpg.trashinfo")));
    // A hard link: the file stays where it is, and is the same file.
    EXPECT_EQ(statOf(file).st_ino, statOf(result.trashed.path).st_ino);
    EXPECT_EQ(result.trashed.kept, platform.identify(result.trashed.path));

    const QByteArray info = readFile(result.trashed.infoPath);
    // The slash is excluded from the encoding, so the separators of the path stay readable in the
    // record while the rest is encoded.
    const QByteArray expectedPath = QFile::encodeName(root.path()).toPercentEncoding("/");
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + expectedPath + "/a%20b%25.jpg\n"))
        << info.toStdString();
    EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.toStdString();
    // The trash folder did not exist before the call, so this is the mode it was created with:
    // open to its owner and to nobody else.
    EXPECT_EQ(statOf(test::pathIn(dataHome, QStringLiteral("Trash"))).st_mode & 0777, 0700u);
}

TEST_F(TrashTest, ASecondFileOfTheSameNameGetsANameOfItsOwn) {
    const FileName file = at(QStringLiteral("a.jpg"));
    writeFile(file, "first");
    const TrashResult first = platform.keepInTrash(file);
    // Removing the name leaves the trash's hard link as the only one to the first content. The
    // next write then makes a new file; written in place, it would go through the shared inode and
    // change the trashed file too.
    ASSERT_EQ(unlink(file.data()), 0);
    writeFile(file, "second");
    const TrashResult second = platform.keepInTrash(file);
    ASSERT_EQ(second.error, ErrorNumber::Success);
    // The number goes before the extension, so the second file still ends in ".jpg".
    EXPECT_EQ(second.trashed.path, homeTrash(QStringLiteral("files/a.2.jpg")));
    EXPECT_EQ(readFile(first.trashed.path), QByteArray("first"));
    EXPECT_EQ(readFile(second.trashed.path), QByteArray("second"));
}

TEST_F(TrashTest, ANameAtTheLengthLimitGetsAShorterOneWhoseRecordFits) {
    // The record adds ".trashinfo", 10 bytes, to the kept name. With 255 bytes the file itself
    // would fit but its record would need 265, so the kept name may have at most 245 bytes.
    const QString name = QString(251, QLatin1Char('x')) + QStringLiteral(".jpg");  // 255 bytes
    const FileName file = at(name);
    writeFile(file, "old");
    const TrashResult result = platform.keepInTrash(file);
    ASSERT_EQ(result.error, ErrorNumber::Success);
    const QByteArray kept = result.trashed.path.lastPart().bytes();
    EXPECT_TRUE(kept.endsWith(".jpg"));
    EXPECT_LE(result.trashed.infoPath.lastPart().bytes().size(), 255);
    EXPECT_EQ(result.trashed.infoPath.lastPart().bytes(), kept + ".trashinfo");
    // The record still names the file by its whole name.
    EXPECT_TRUE(readFile(result.trashed.infoPath).contains(name.toUtf8()));
    EXPECT_EQ(readFile(result.trashed.path), QByteArray("old"));
}

TEST_F(TrashTest, RestoringNeverReplacesATakenNameUnlessAskedTo) {
    const FileName file = at(QStringLiteral("a.jpg"));
    writeFile(file, "old");
    const TrashResult kept = platform.keepInTrash(file);
    ASSERT_EQ(kept.error, ErrorNumber::Success);
    ASSERT_EQ(unlink(file.data()), 0);
    writeFile(file, "new");

    // The refusal must leave everything as it was: the new file, the trashed one and its record.
    // The second restore below uses the same entry again and relies on that.
    EXPECT_EQ(platform.restoreFromTrash(kept.trashed, file, ReplaceMode::NeverReplace),
              ErrorNumber::FileAlreadyExists);
    EXPECT_EQ(readFile(file), QByteArray("new"));
    EXPECT_TRUE(test::exists(kept.trashed.path));

    EXPECT_EQ(platform.restoreFromTrash(kept.trashed, file, ReplaceMode::Replace),
              ErrorNumber::Success);
    EXPECT_EQ(readFile(file), QByteArray("old"));
    EXPECT_FALSE(test::exists(kept.trashed.path));
    EXPECT_FALSE(test::exists(kept.trashed.infoPath));
}

TEST_F(TrashTest, AFileChangedInTheTrashIsNotRestoredAndAForgottenOneGoes) {
    const FileName file = at(QStringLiteral("a.jpg"));
    writeFile(file, "old");
    const TrashResult kept = platform.keepInTrash(file);
    ASSERT_EQ(kept.error, ErrorNumber::Success);
    const FileName elsewhere = at(QStringLiteral("b.jpg"));
    // The text is longer than the three bytes kept, so the size gives the change away even if the
    // file times are too coarse to show it.
    writeFile(kept.trashed.path, "changed in the trash, longer");
    EXPECT_EQ(platform.restoreFromTrash(kept.trashed, elsewhere, ReplaceMode::NeverReplace),
              ErrorNumber::FileChanged);
    EXPECT_FALSE(test::exists(elsewhere));
    // Forgetting checks the identity as restoring does, so a file changed since it was kept is not
    // deleted either.
    EXPECT_EQ(platform.forgetTrashed(kept.trashed), ErrorNumber::FileChanged);

    // The first entry is still in the trash, so this round also runs next to a leftover of the
    // same name.
    writeFile(file, "again");
    const TrashResult second = platform.keepInTrash(file);
    ASSERT_EQ(second.error, ErrorNumber::Success);
    EXPECT_EQ(platform.forgetTrashed(second.trashed), ErrorNumber::Success);
    EXPECT_FALSE(test::exists(second.trashed.path));
    EXPECT_FALSE(test::exists(second.trashed.infoPath));
    EXPECT_EQ(readFile(file), QByteArray("again"));  // the file itself stays
}

TEST_F(TrashTest, AFileOnAnotherVolumeGoesToTheTrashAtThatVolumesTop) {
    // A tmpfs is a device of its own, so no hard link can lead from it to the home trash.
    test::SmallVolume volume("size=1m");
    if (!volume.isMounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    ASSERT_TRUE(QDir().mkpath(volume.filePath(QStringLiteral("cats"))));
    const FileName file = volume.file(QStringLiteral("cats/a.jpg"));
    writeFile(file, "old");
    const TrashResult result = platform.keepInTrash(file);
    ASSERT_EQ(result.error, ErrorNumber::Success);
    const FileName trash = volume.file(QStringLiteral(".Trash-%1").arg(getuid()));
    EXPECT_EQ(result.trashed.path, trash.joined(FileName::fromText(QStringLiteral("files/a.jpg"))));
    EXPECT_EQ(statOf(trash).st_mode & 0777, 0700u);
    EXPECT_EQ(statOf(file).st_ino, statOf(result.trashed.path).st_ino);
    // The path is written from the volume's top, so it holds wherever the volume is mounted.
    EXPECT_TRUE(readFile(result.trashed.infoPath).startsWith("[Trash Info]\nPath=cats/a.jpg\n"));
    // Checks that the file was not also put into the home trash, which would have needed a copy
    // across volumes.
    EXPECT_FALSE(test::exists(homeTrash(QStringLiteral("files/a.jpg"))));
}

TEST_F(TrashTest, AFullVolumeCannotTakeTheFileAndKeepsNoRecord) {
    test::SmallVolume volume("size=64k");
    if (!volume.isMounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    const FileName file = volume.file(QStringLiteral("a.jpg"));
    writeFile(file, "old");
    // Fill the volume so that not even the record fits.
    QFile filler(volume.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // The flush pushes QFile's buffer out to the volume after each block, so running out of space
    // shows up as a failed write or flush and ends the loop. A volume of 64 KiB has room for at
    // most 16 such blocks.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    // The check and the attempt that follows have to agree: what is reported as having no room
    // must then really fail, and without harm to the file.
    EXPECT_EQ(platform.canKeepInTrash(file), TrashCheck::NoRoom);
    const TrashResult result = platform.keepInTrash(file);
    EXPECT_NE(result.error, ErrorNumber::Success);
    EXPECT_FALSE(result.trashed.isSet());
    EXPECT_EQ(readFile(file), QByteArray("old"));
    const QString info = volume.filePath(QStringLiteral(".Trash-%1/info").arg(getuid()));
    // This holds whether the info folder was never made or was made and left empty. A record
    // without its file would break it.
    EXPECT_TRUE(QDir(info).isEmpty());
}

// A folder under the record's name: the record cannot be removed.
void blockRecord(const TrashedFile& trashed) {
    // unlink() does not remove a folder, and the folder inside keeps rmdir() from removing it as
    // well. Unlike a change of permissions, this also stops a test that runs as root.
    ASSERT_EQ(unlink(trashed.infoPath.data()), 0);
    ASSERT_TRUE(test::makeFolder(trashed.infoPath));
    ASSERT_TRUE(test::makeFolder(
        trashed.infoPath.joined(FileName::fromText(QStringLiteral("in the way")))));
}

TEST_F(TrashTest, ARecordThatCannotBeRemovedIsReported) {
    const FileName file = at(QStringLiteral("a.jpg"));
    writeFile(file, "old");
    const TrashResult forgotten = platform.keepInTrash(file);
    ASSERT_EQ(forgotten.error, ErrorNumber::Success);
    blockRecord(forgotten.trashed);
    // The error is about the record alone: the trashed file itself is gone by then, as the next
    // line checks.
    EXPECT_NE(platform.forgetTrashed(forgotten.trashed), ErrorNumber::Success);
    EXPECT_FALSE(test::exists(forgotten.trashed.path));

    // The folder from the first half still occupies the old record name, so this entry must get
    // another one. The paths are therefore taken from the result and not built from the file's
    // name.
    const TrashResult restored = platform.keepInTrash(file);
    ASSERT_EQ(restored.error, ErrorNumber::Success);
    ASSERT_EQ(unlink(file.data()), 0);
    blockRecord(restored.trashed);
    EXPECT_NE(platform.restoreFromTrash(restored.trashed, file, ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    // Back all the same: the error tells of the record only.
    EXPECT_EQ(readFile(file), QByteArray("old"));
    // The restored file is the very one that was kept and not a copy with the same content.
    EXPECT_EQ(platform.identify(file), restored.trashed.kept);
}

TEST_F(TrashTest, AKeptFileThatCannotBeForgottenKeepsItsRecord) {
    const FileName file = at(QStringLiteral("a.jpg"));
    writeFile(file, "old");
    const TrashResult kept = platform.keepInTrash(file);
    ASSERT_EQ(kept.error, ErrorNumber::Success);
    // The original name still holds the old inode, so the file written next can't be given the
    // same number. Only the path is the same, and that must not be enough for the file to be
    // deleted.
    ASSERT_EQ(unlink(kept.trashed.path.data()), 0);
    writeFile(kept.trashed.path, "another file, put there since");
    EXPECT_EQ(platform.forgetTrashed(kept.trashed), ErrorNumber::FileChanged);
    EXPECT_TRUE(test::exists(kept.trashed.path));
    EXPECT_TRUE(test::exists(kept.trashed.infoPath));
}

TEST_F(TrashTest, ANameThatIsNotUtf8IsKeptAndForgottenUnderItsOwnBytes) {
    const QByteArray file = QFile::encodeName(root.path()) + '/' + kLatin1Name;
    writeBytesAt(file, "old");
    const TrashResult result = platform.keepInTrash(FileName::fromBytes(file));
    ASSERT_EQ(result.error, ErrorNumber::Success);
    const QByteArray trash = QFile::encodeName(dataHome.path()) + "/Trash";
    EXPECT_EQ(hex(result.trashed.path.bytes()), hex(trash + "/files/" + kLatin1Name));
    EXPECT_EQ(hex(result.trashed.infoPath.bytes()),
              hex(trash + "/info/" + kLatin1Name + ".trashinfo"));
    // The record's path names the file by its bytes.
    EXPECT_TRUE(readBytesAt(result.trashed.infoPath.bytes()).contains("/caf%E9.jpg\n"));
    // What the trashed file is called names the file kept.
    EXPECT_TRUE(platform.identify(result.trashed.path).exists);
    // The existence check above comes first because two identities of missing files could also
    // compare equal.
    EXPECT_EQ(platform.identify(result.trashed.path), result.trashed.kept);

    EXPECT_EQ(platform.forgetTrashed(result.trashed), ErrorNumber::Success);
    EXPECT_TRUE(namesAt(trash + "/files").empty());
    EXPECT_TRUE(namesAt(trash + "/info").empty());
    EXPECT_EQ(readBytesAt(file), QByteArray("old"));
}

TEST_F(TrashTest, WithoutHardLinksANameThatIsNotUtf8IsCopiedUnderItsRecordsName) {
    if (const QString reason = test::FailingVolume::skipReason(); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    // On this volume making a hard link fails, which forces the other way of keeping a file:
    // copying it.
    test::FailingVolume volume({QStringLiteral("--no-link")});
    ASSERT_TRUE(volume.isMounted()) << volume.error().toStdString();
    const QByteArray top = QFile::encodeName(volume.path());
    const QByteArray file = top + '/' + kLatin1Name;
    writeBytesAt(file, "old");
    const TrashResult result = platform.keepInTrash(FileName::fromBytes(file));
    const QByteArray trash = top + "/.Trash-" + QByteArray::number(getuid());
    EXPECT_EQ(result.error, ErrorNumber::Success);
    EXPECT_EQ(hex(result.trashed.path.bytes()), hex(trash + "/files/" + kLatin1Name));
    EXPECT_EQ(readBytesAt(trash + "/files/" + kLatin1Name), QByteArray("old"));
    // A copy, not a link: the volume has none.
    EXPECT_NE(platform.identify(result.trashed.path).inode,
              platform.identify(FileName::fromBytes(file)).inode);
    EXPECT_EQ(namesAt(trash + "/files"), std::vector<QByteArray>{kLatin1Name});
    EXPECT_EQ(namesAt(trash + "/info"), std::vector<QByteArray>{kLatin1Name + ".trashinfo"});

    // The checks above are EXPECTs, so the test goes on after a failure and still reaches the
    // cleanup at its end. That is why an entry that was never set has to be skipped here.
    if (result.trashed.isSet()) {
        EXPECT_EQ(platform.forgetTrashed(result.trashed), ErrorNumber::Success);
    }
    EXPECT_TRUE(namesAt(trash + "/files").empty());
    EXPECT_TRUE(namesAt(trash + "/info").empty());
    EXPECT_EQ(readBytesAt(file), QByteArray("old"));
    removeTree(volume.path());  // while mounted: the backing folder's owner cannot
}

// A link planted in place of a trash folder, pointing at a folder outside the trash.
struct PlantedLink {
    const char* name;
    bool onHomeVolume;      // the home trash, else the trash at another volume's top
    const char* folders;    // made first, comma-separated ("%1" is our uid)
    const char* link;       // the link, pointing outside
    const char* keptUnder;  // where the file is kept instead; empty: nowhere
};

// GoogleTest finds this function through the argument's type and prints the case by its name
// instead of dumping the bytes of the struct.
void PrintTo(const PlantedLink& planted, std::ostream* out) { *out << planted.name; }

class PlantedLinkTest : public TrashTest, public ::testing::WithParamInterface<PlantedLink> {};

// Puts our user id in place of "%1". A text without the marker comes back unchanged, though Qt
// logs a warning about the unused argument.
QString withUid(const char* text) { return QString::fromUtf8(text).arg(getuid()); }

TEST_P(PlantedLinkTest, NothingIsWrittenWhereTheLinkPoints) {
    const PlantedLink& planted = GetParam();
    // Created only for the cases on another volume and null for the others, where `top` stays the
    // data home.
    std::unique_ptr<test::FailingVolume> volume;
    QString top = dataHome.path();
    if (!planted.onHomeVolume) {
        if (const QString reason = test::FailingVolume::skipReason(); !reason.isEmpty()) {
            GTEST_SKIP() << reason.toStdString();
        }
        volume = std::make_unique<test::FailingVolume>(QStringList{});
        ASSERT_TRUE(volume->isMounted()) << volume->error().toStdString();
        top = volume->path();
    }
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const FileName marker = test::pathIn(outside, QStringLiteral("marker"));
    writeFile(marker, "outside");
    for (const QString& folder :
         withUid(planted.folders).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The folders have to exist before the link is made, because they include the one the link
        // is placed in.
        ASSERT_TRUE(QDir().mkpath(top + QLatin1Char('/') + folder));
    }
    // The result of chmod is not checked, since only the shared-trash cases have a ".Trash"
    // folder. In the other cases the call fails and changes nothing.
    if (!planted.onHomeVolume) {
        // An administrator's shared trash is sticky.
        chmod(QFile::encodeName(top + QStringLiteral("/.Trash")).constData(), 01777);
    }
    const FileName link = FileName::fromText(top + QLatin1Char('/') + withUid(planted.link));
    test::makeSymlink(test::pathIn(outside), link);

    // The file has to lie on the volume whose trash is being tested, as its volume decides which
    // trash is used.
    const FileName file = planted.onHomeVolume ? at(QStringLiteral("a.jpg"))
                                               : FileName::fromText(top + QStringLiteral("/a.jpg"));
    writeFile(file, "old");
    const QString keptUnder = withUid(planted.keptUnder);
    // The check before the overwrite tells the same.
    EXPECT_EQ(platform.canKeepInTrash(file),
              keptUnder.isEmpty() ? TrashCheck::NoTrash : TrashCheck::Keeps);
    const TrashResult result = platform.keepInTrash(file);

    // Exactly one name may be there: one more would mean that something was written through the
    // link. The checks that follow make sure that the link was not replaced or pointed elsewhere
    // either.
    EXPECT_EQ(namesAt(outside.path().toUtf8()), std::vector<QByteArray>{"marker"});
    EXPECT_EQ(readFile(marker), QByteArray("outside"));
    EXPECT_TRUE(test::isSymlink(link));
    EXPECT_EQ(test::linkTarget(link), test::pathIn(outside));
    EXPECT_EQ(readFile(file), QByteArray("old"));
    if (keptUnder.isEmpty()) {
        EXPECT_NE(result.error, ErrorNumber::Success);
        EXPECT_FALSE(result.trashed.isSet());
    } else {
        ASSERT_EQ(result.error, ErrorNumber::Success);
        EXPECT_EQ(result.trashed.path, FileName::fromText(top + QLatin1Char('/') + keptUnder +
                                                          QStringLiteral("/a.jpg")));
        EXPECT_EQ(readFile(result.trashed.path), QByteArray("old"));
    }
    // The planted link is removed as a link, so the folder it points at outlives this cleanup.
    if (volume) removeTree(volume->path());
}

// The first six cases have nowhere else to go and must be refused. The last two have a way out:
// with user id 1000, a link at .Trash/1000/files rules out the shared trash, and the file ends up
// in .Trash-1000/files. All paths are relative to the data home or to the volume's top.
INSTANTIATE_TEST_SUITE_P(
    Trash, PlantedLinkTest,
    ::testing::Values(
        PlantedLink{"HomeTrashFiles", true, "Trash", "Trash/files", ""},
        PlantedLink{"HomeTrashInfo", true, "Trash", "Trash/info", ""},
        PlantedLink{"HomeTrashItself", true, "", "Trash", ""},
        PlantedLink{"VolumeTrashItself", false, "", ".Trash-%1", ""},
        PlantedLink{"VolumeTrashFiles", false, ".Trash-%1", ".Trash-%1/files", ""},
        PlantedLink{"VolumeTrashInfo", false, ".Trash-%1", ".Trash-%1/info", ""},
        PlantedLink{"SharedTrashFiles", false, ".Trash/%1", ".Trash/%1/files", ".Trash-%1/files"},
        PlantedLink{"SharedTrashOwnFolder", false, ".Trash", ".Trash/%1", ".Trash-%1/files"}),
    [](const ::testing::TestParamInfo<PlantedLink>& param) {
        // The text becomes part of the test's name, so it must be unique and made of letters,
        // digits and underscores only.
        return std::string(param.param.name);
    });

// Another user's trash folder, or one not ours in the shared trash: not a place to keep ours.
TEST_F(TrashTest, ATrashFolderOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    if (const QString reason = test::FailingVolume::skipReason(); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    test::FailingVolume volume({});
    ASSERT_TRUE(volume.isMounted()) << volume.error().toStdString();
    const QByteArray top = QFile::encodeName(volume.path());
    const QByteArray own = top + "/.Trash-" + QByteArray::number(getuid());
    const QByteArray shared = top + "/.Trash/" + QByteArray::number(getuid());
    // Makes the shared ".Trash" and our own folder in it in one go. The parent then gets the
    // sticky mode, so that the refusal rests on who owns the inner folder and not on the shared
    // one.
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(shared)));
    ASSERT_EQ(chmod((top + "/.Trash").constData(), 01777), 0);
    ASSERT_EQ(mkdir(own.constData(), 0700), 0);
    // An id that differs from ours is all that is needed; no account has to exist for it. Mode
    // 0700 does not hold root back, so only a look at the owner can lead to the refusal.
    const uid_t other = getuid() + 4242;
    ASSERT_EQ(chown(own.constData(), other, other), 0);
    ASSERT_EQ(chown(shared.constData(), other, other), 0);

    const FileName file = FileName::fromBytes(top + "/a.jpg");
    writeFile(file, "old");
    EXPECT_EQ(platform.canKeepInTrash(file), TrashCheck::NoTrash);
    const TrashResult result = platform.keepInTrash(file);
    EXPECT_NE(result.error, ErrorNumber::Success);
    EXPECT_FALSE(result.trashed.isSet());
    EXPECT_TRUE(namesAt(own).empty());
    EXPECT_TRUE(namesAt(shared).empty());
    EXPECT_EQ(readFile(file), QByteArray("old"));
    removeTree(volume.path());
}

// The shared .Trash at a volume's top, as an administrator would have to make it, or not.
struct SharedTrash {
    const char* name;
    mode_t mode;         // of .Trash itself
    bool link;           // .Trash is a link to a folder of that mode elsewhere on the volume
    const char* keptIn;  // the trash the file is kept in ("%1" is our uid)
};

void PrintTo(const SharedTrash& shared, std::ostream* out) { *out << shared.name; }

class SharedTrashTest : public TrashTest, public ::testing::WithParamInterface<SharedTrash> {};

// A shared .Trash counts only as a sticky folder that is not a link, where no user can take
// another's folder away; else our own .Trash-$uid is used, and nothing is made in the other.
TEST_P(SharedTrashTest, OnlyAStickyFolderThatIsNoLinkIsUsed) {
    const SharedTrash& shared = GetParam();
    if (const QString reason = test::FailingVolume::skipReason(); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    test::FailingVolume volume({});
    ASSERT_TRUE(volume.isMounted()) << volume.error().toStdString();
    const QByteArray top = QFile::encodeName(volume.path());
    const QByteArray uid = QByteArray::number(getuid());
    const QByteArray folder = top + (shared.link ? "/elsewhere" : "/.Trash");
    ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
    ASSERT_EQ(chmod(folder.constData(), shared.mode), 0);
    if (shared.link) {
        ASSERT_EQ(symlink("elsewhere", (top + "/.Trash").constData()), 0);
    }

    const FileName file = FileName::fromBytes(top + "/a.jpg");
    writeFile(file, "old");
    EXPECT_EQ(platform.canKeepInTrash(file), TrashCheck::Keeps);
    const TrashResult result = platform.keepInTrash(file);

    ASSERT_EQ(result.error, ErrorNumber::Success);
    const QByteArray keptIn = top + '/' + QByteArray(shared.keptIn).replace("%1", uid);
    EXPECT_EQ(result.trashed.path, FileName::fromBytes(keptIn + "/files/a.jpg"));
    EXPECT_EQ(readFile(result.trashed.path), QByteArray("old"));
    if (!keptIn.startsWith(top + "/.Trash/")) {
        EXPECT_TRUE(namesAt(folder).empty());
    }
    removeTree(volume.path());
}

INSTANTIATE_TEST_SUITE_P(Trash, SharedTrashTest,
                         ::testing::Values(SharedTrash{"Sticky", 01777, false, ".Trash/%1"},
                                           SharedTrash{"NotSticky", 0777, false, ".Trash-%1"},
                                           SharedTrash{"NotStickyOwnersOnly", 0700, false,
                                                       ".Trash-%1"},
                                           SharedTrash{"LinkToASticky", 01777, true, ".Trash-%1"}),
                         [](const ::testing::TestParamInfo<SharedTrash>& param) {
                             return std::string(param.param.name);
                         });

// A folder of the home volume mounted once more by the kernel: the same device, another mount,
// so neither a link nor a rename reaches the home trash from it.
class KernelBindMount {
public:
    // Tries the mount once and never fails the test itself: the caller asks isMounted() and skips
    // with the stored reason.
    explicit KernelBindMount(const QString& folder) {
        if (geteuid() != 0) {
            skipReason_ = "needs root to bind-mount a folder";
            return;
        }
        if (!point_.isValid()) return;
        mounted_ =
            mount(QFile::encodeName(folder).constData(),
                  QFile::encodeName(point_.path()).constData(), nullptr, MS_BIND, nullptr) == 0;
        if (!mounted_) skipReason_ = "the bind mount was refused";
    }
    // A copy would unmount the same point a second time, so copying is ruled out.
    KernelBindMount(const KernelBindMount&) = delete;
    KernelBindMount& operator=(const KernelBindMount&) = delete;
    ~KernelBindMount() {
        // The destructor's body runs before `point_` is destroyed, so the temporary folder is
        // removed only once the mount is off it. In the other order its removal would delete the
        // files of the folder mounted there. MNT_DETACH takes the mount away even while something
        // still has a file open on it.
        if (mounted_) umount2(QFile::encodeName(point_.path()).constData(), MNT_DETACH);
    }
    bool isMounted() const { return mounted_; }
    const std::string& skipReason() const { return skipReason_; }
    QString path() const { return point_.path(); }

private:
    QTemporaryDir point_;
    bool mounted_ = false;
    std::string skipReason_;
};

// An overwrite in the folder at `folder`, undone: the old file is kept in the trash, replaced,
// and put back over the new one.
void overwriteAndUndo(RealPlatform& platform, const QString& folder) {
    const FileName file = FileName::fromText(folder + QStringLiteral("/a.jpg"));
    writeFile(file, "old");
    const TrashResult kept = platform.keepInTrash(file);
    ASSERT_EQ(kept.error, ErrorNumber::Success);
    // Written beside the target and on the same mount, so that rename() can put it over the old
    // name in a single step. The kept file is not touched by that.
    const FileName replacement = FileName::fromText(folder + QStringLiteral("/.new.jpg"));
    writeFile(replacement, "new");
    ASSERT_EQ(rename(replacement.data(), file.data()), 0);

    // The new file holds the name at this point, so only ReplaceMode::Replace can succeed.
    EXPECT_EQ(platform.restoreFromTrash(kept.trashed, file, ReplaceMode::Replace),
              ErrorNumber::Success);
    EXPECT_EQ(readFile(file), QByteArray("old"));
    EXPECT_FALSE(test::exists(kept.trashed.path));
    EXPECT_FALSE(test::exists(kept.trashed.infoPath));
}

TEST_F(TrashTest, AnOverwriteOnASecondMountOfTheHomeVolumeIsUndone) {
    // The folder lies inside `root` and so on the same volume as the home trash. Only the way it
    // is reached, through the second mount, differs.
    const QString slot = root.filePath(QStringLiteral("slot"));
    ASSERT_TRUE(QDir().mkpath(slot));
    test::MountedVolume again(test::VolumeKind::SecondMount, slot);
    if (!again.isMounted()) GTEST_SKIP() << again.skipReason().toStdString();
    overwriteAndUndo(platform, again.path());
}

TEST_F(TrashTest, AnOverwriteOnABindMountOfTheHomeVolumeIsUndone) {
    const QString slot = root.filePath(QStringLiteral("slot"));
    ASSERT_TRUE(QDir().mkpath(slot));
    // Across mounts link() and rename() fail with EXDEV even when both sides report the same
    // device number, so comparing device numbers is not enough to tell whether a link will work.
    const KernelBindMount again(slot);
    if (!again.isMounted()) GTEST_SKIP() << again.skipReason();
    overwriteAndUndo(platform, again.path());
}

TEST_F(TrashTest, AReplacedLinkIsKeptAsTheLinkItWas) {
    const FileName pointed = at(QStringLiteral("pointed.jpg"));
    writeFile(pointed, "the picture the link names");
    const FileName link = at(QStringLiteral("a.jpg"));
    test::makeSymlink(pointed, link);
    const TrashResult result = platform.keepInTrash(link);
    ASSERT_EQ(result.error, ErrorNumber::Success);
    // The link itself went into the trash. Had it been followed, the trash would hold the picture,
    // and undoing an overwrite would put a plain file where a link had been.
    EXPECT_TRUE(test::isSymlink(result.trashed.path));
    EXPECT_EQ(test::linkTarget(result.trashed.path), pointed);
    EXPECT_EQ(result.trashed.kept.kind, FileIdentity::Kind::Link);
    EXPECT_EQ(readFile(pointed), QByteArray("the picture the link names"));
}

// Two-byte characters up to the length limit: the shortened names, for the first file of that
// name and the next, end on a whole character.
TEST_F(TrashTest, AShortenedNameEndsOnAWholeCharacter) {
    // With ".trashinfo" added, at most 245 bytes are left for the kept name and so 241 before
    // ".jpg". That is 120 characters and one byte over, so a cut by bytes alone would split a
    // character. A ".2" leaves 239 bytes, again an odd number.
    const QString name = QString(125, QChar(0x00e9)) + QStringLiteral(".jpg");  // 254 bytes
    ASSERT_EQ(name.toUtf8().size(), 254);
    const FileName file = at(name);
    // The first round leaves its entry in the trash, so the second one meets a taken name and has
    // to fit in a number as well.
    for (int round = 0; round < 2; ++round) {
        writeFile(file, "old");
        const TrashResult result = platform.keepInTrash(file);
        ASSERT_EQ(result.error, ErrorNumber::Success);
        const QByteArray kept = result.trashed.path.lastPart().bytes();
        const QByteArray record = result.trashed.infoPath.lastPart().bytes();
        EXPECT_TRUE(QUtf8StringView(kept).isValidUtf8()) << hex(kept);
        EXPECT_TRUE(QUtf8StringView(record).isValidUtf8()) << hex(record);
        EXPECT_LE(kept.size(), NAME_MAX);
        EXPECT_LE(record.size(), NAME_MAX);
        EXPECT_TRUE(kept.endsWith(".jpg"));
        ASSERT_EQ(unlink(file.data()), 0);
    }
}

TEST_F(TrashTest, TheCheckMakesNothingAndFindsATrashThatCanBeMade) {
    const FileName file = at(QStringLiteral("a.jpg"));
    writeFile(file, "old");
    // Two levels are missing here, "not yet" and "share", so the check has to judge by a folder
    // further up whether the trash could be made.
    const FileName missingHome = test::pathIn(dataHome, QStringLiteral("not yet/share"));
    qputenv("XDG_DATA_HOME", missingHome.bytes());
    EXPECT_EQ(platform.canKeepInTrash(file), TrashCheck::Keeps);
    EXPECT_FALSE(test::exists(test::pathIn(dataHome, QStringLiteral("not yet"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    EXPECT_EQ(platform.canKeepInTrash(file), TrashCheck::Keeps);
    // The data home exists now but has no trash folder yet, and finding that it could be made must
    // not make it.
    EXPECT_FALSE(test::exists(homeTrash({})));
    // Nothing there, nothing lost.
    EXPECT_EQ(platform.canKeepInTrash(at(QStringLiteral("none.jpg"))), TrashCheck::Keeps);
}

// exFAT has no hard links: the trash takes a copy, and the check wants room for one.
TEST_F(TrashTest, WithoutHardLinksTheCheckWantsRoomForACopy) {
    test::MountedVolume card(test::VolumeKind::ExfatFuse);
    if (!card.isMounted()) GTEST_SKIP() << card.skipReason().toStdString();
    const FileName large = card.file(QStringLiteral("large.jpg"));
    const FileName small = card.file(QStringLiteral("small.jpg"));
    writeFile(large, QByteArray(qsizetype{1024} * 1024, 'l'));
    writeFile(small, QByteArray(4096, 's'));
    // Leave half the large file's size free.
    struct statvfs room {};
    ASSERT_EQ(statvfs(card.root().data(), &room), 0);
    // f_bavail counts the blocks open to ordinary users in units of f_frsize. Both are widened
    // before the multiplication so that a large volume does not overflow a narrower type.
    const auto free = static_cast<qint64>(room.f_bavail) * static_cast<qint64>(room.f_frsize);
    QFile filler(card.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(qsizetype{64} * 1024, 'f');
    // Stops with 512 KiB free: too little for a copy of the 1 MiB file, plenty for one of 4 KiB.
    // The last block is cut to what is left. With 700 KiB free, for example, 188 KiB are written
    // as 64, 64 and 60.
    for (qint64 left = free - qint64{512} * 1024; left > 0; left -= block.size()) {
        ASSERT_EQ(filler.write(block.left(std::min<qint64>(left, block.size()))),
                  std::min<qint64>(left, block.size()));
    }
    // Closing writes out what QFile still buffers, so the free space is settled before the checks
    // look at it.
    filler.close();

    EXPECT_EQ(platform.canKeepInTrash(large), TrashCheck::NoRoom);
    EXPECT_EQ(platform.canKeepInTrash(small), TrashCheck::Keeps);
    // The large file comes first on purpose: its failed attempt must give back any space it took,
    // or the small one might no longer fit.
    EXPECT_NE(platform.keepInTrash(large).error, ErrorNumber::Success);
    EXPECT_EQ(platform.keepInTrash(small).error, ErrorNumber::Success);
}

}  // namespace
}  // namespace zubrik
