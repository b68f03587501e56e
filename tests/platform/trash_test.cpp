#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/real_platform.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::readFile;
using test::statOf;
using test::writeFile;

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && dataHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    }

    QString homeTrash(const QString& name) const {
        return dataHome.filePath(QStringLiteral("Trash/") + name);
    }

    QTemporaryDir root;
    QTemporaryDir dataHome;
    RealPlatform platform;
};

TEST_F(TrashTest, AFileOnTheHomeVolumeIsLinkedIntoTheHomeTrashWithItsRecord) {
    const QString file = root.filePath(QStringLiteral("a b%.jpg"));
    writeFile(file, "old");
    const TrashResult result = platform.keepInTrash(file);
    ASSERT_EQ(result.error, ErrorNumber::Success);
    EXPECT_EQ(result.trashed.path, homeTrash(QStringLiteral("files/a b%.jpg")));
    EXPECT_EQ(result.trashed.infoPath, homeTrash(QStringLiteral("info/a b%.jpg.trashinfo")));
    // A hard link: the file stays where it is, and is the same file.
    EXPECT_EQ(statOf(file).st_ino, statOf(result.trashed.path).st_ino);
    EXPECT_EQ(result.trashed.kept, platform.identify(result.trashed.path));

    const QByteArray info = readFile(result.trashed.infoPath);
    const QByteArray expectedPath = QFile::encodeName(root.path()).toPercentEncoding("/");
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + expectedPath + "/a%20b%25.jpg\n"))
        << info.toStdString();
    EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.toStdString();
    EXPECT_EQ(statOf(dataHome.filePath(QStringLiteral("Trash"))).st_mode & 0777, 0700u);
}

TEST_F(TrashTest, ASecondFileOfTheSameNameGetsANameOfItsOwn) {
    const QString file = root.filePath(QStringLiteral("a.jpg"));
    writeFile(file, "first");
    const TrashResult first = platform.keepInTrash(file);
    ASSERT_TRUE(QFile::remove(file));
    writeFile(file, "second");
    const TrashResult second = platform.keepInTrash(file);
    ASSERT_EQ(second.error, ErrorNumber::Success);
    EXPECT_EQ(second.trashed.path, homeTrash(QStringLiteral("files/a.2.jpg")));
    EXPECT_EQ(readFile(first.trashed.path), QByteArray("first"));
    EXPECT_EQ(readFile(second.trashed.path), QByteArray("second"));
}

TEST_F(TrashTest, ANameAtTheLengthLimitGetsAShorterOneWhoseRecordFits) {
    const QString name = QString(251, QLatin1Char('x')) + QStringLiteral(".jpg");  // 255 bytes
    const QString file = root.filePath(name);
    writeFile(file, "old");
    const TrashResult result = platform.keepInTrash(file);
    ASSERT_EQ(result.error, ErrorNumber::Success);
    const QString kept = QFileInfo(result.trashed.path).fileName();
    EXPECT_TRUE(kept.endsWith(QStringLiteral(".jpg")));
    EXPECT_LE(QFileInfo(result.trashed.infoPath).fileName().toUtf8().size(), 255);
    EXPECT_EQ(QFileInfo(result.trashed.infoPath).fileName(), kept + QStringLiteral(".trashinfo"));
    // The record still names the file by its whole name.
    EXPECT_TRUE(readFile(result.trashed.infoPath).contains(name.toUtf8()));
    EXPECT_EQ(readFile(result.trashed.path), QByteArray("old"));
}

TEST_F(TrashTest, RestoringNeverReplacesATakenNameUnlessAskedTo) {
    const QString file = root.filePath(QStringLiteral("a.jpg"));
    writeFile(file, "old");
    const TrashResult kept = platform.keepInTrash(file);
    ASSERT_EQ(kept.error, ErrorNumber::Success);
    ASSERT_TRUE(QFile::remove(file));
    writeFile(file, "new");

    EXPECT_EQ(platform.restoreFromTrash(kept.trashed, file, ReplaceMode::NeverReplace),
              ErrorNumber::FileAlreadyExists);
    EXPECT_EQ(readFile(file), QByteArray("new"));
    EXPECT_TRUE(QFileInfo::exists(kept.trashed.path));

    EXPECT_EQ(platform.restoreFromTrash(kept.trashed, file, ReplaceMode::Replace),
              ErrorNumber::Success);
    EXPECT_EQ(readFile(file), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(kept.trashed.path));
    EXPECT_FALSE(QFileInfo::exists(kept.trashed.infoPath));
}

TEST_F(TrashTest, AFileChangedInTheTrashIsNotRestoredAndAForgottenOneGoes) {
    const QString file = root.filePath(QStringLiteral("a.jpg"));
    writeFile(file, "old");
    const TrashResult kept = platform.keepInTrash(file);
    ASSERT_EQ(kept.error, ErrorNumber::Success);
    const QString elsewhere = root.filePath(QStringLiteral("b.jpg"));
    writeFile(kept.trashed.path, "changed in the trash, longer");
    EXPECT_EQ(platform.restoreFromTrash(kept.trashed, elsewhere, ReplaceMode::NeverReplace),
              ErrorNumber::FileChanged);
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(platform.forgetTrashed(kept.trashed), ErrorNumber::FileChanged);

    writeFile(file, "again");
    const TrashResult second = platform.keepInTrash(file);
    ASSERT_EQ(second.error, ErrorNumber::Success);
    EXPECT_EQ(platform.forgetTrashed(second.trashed), ErrorNumber::Success);
    EXPECT_FALSE(QFileInfo::exists(second.trashed.path));
    EXPECT_FALSE(QFileInfo::exists(second.trashed.infoPath));
    EXPECT_EQ(readFile(file), QByteArray("again"));  // the file itself stays
}

TEST_F(TrashTest, AFileOnAnotherVolumeGoesToTheTrashAtThatVolumesTop) {
    test::SmallVolume volume("size=1m");
    if (!volume.isMounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    ASSERT_TRUE(QDir().mkpath(volume.filePath(QStringLiteral("cats"))));
    const QString file = volume.filePath(QStringLiteral("cats/a.jpg"));
    writeFile(file, "old");
    const TrashResult result = platform.keepInTrash(file);
    ASSERT_EQ(result.error, ErrorNumber::Success);
    const QString trash = volume.filePath(QStringLiteral(".Trash-%1").arg(getuid()));
    EXPECT_EQ(result.trashed.path, trash + QStringLiteral("/files/a.jpg"));
    EXPECT_EQ(statOf(trash).st_mode & 0777, 0700u);
    EXPECT_EQ(statOf(file).st_ino, statOf(result.trashed.path).st_ino);
    // The path is written from the volume's top, so it holds wherever the volume is mounted.
    EXPECT_TRUE(readFile(result.trashed.infoPath).startsWith("[Trash Info]\nPath=cats/a.jpg\n"));
    EXPECT_FALSE(QFileInfo::exists(dataHome.filePath(QStringLiteral("Trash/files/a.jpg"))));
}

TEST_F(TrashTest, AFullVolumeCannotTakeTheFileAndKeepsNoRecord) {
    test::SmallVolume volume("size=64k");
    if (!volume.isMounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    const QString file = volume.filePath(QStringLiteral("a.jpg"));
    writeFile(file, "old");
    // Fill the volume so that not even the record fits.
    QFile filler(volume.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    const TrashResult result = platform.keepInTrash(file);
    EXPECT_NE(result.error, ErrorNumber::Success);
    EXPECT_FALSE(result.trashed.isSet());
    EXPECT_EQ(readFile(file), QByteArray("old"));
    const QString info = volume.filePath(QStringLiteral(".Trash-%1/info").arg(getuid()));
    EXPECT_TRUE(QDir(info).isEmpty());
}

}  // namespace
}  // namespace zubrik
