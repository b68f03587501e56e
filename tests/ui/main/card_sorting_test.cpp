// SPDX-License-Identifier: MIT
// Sorting onto memory cards and second mounts through the window, in every mode, and the
// attributes of an old target when an overwrite fails or meets a link.
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include "tests/support/test_files.h"
#include "tests/support/volume_mounts.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::MountedVolume;
using test::readFile;
using test::VolumeKind;

class SortingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        source = path(QStringLiteral("source"));
        settle();
        ASSERT_TRUE(QDir().mkpath(source));
    }
    // Opens the window with slot 0 on the folder and the two options set.
    void openWith(const QString& slotFolder, bool move, bool overwrite) {
        open();
        chooseSlotFolder(0, slotFolder);
        if (move) click("Label1");
        if (overwrite) click("Label2");
        settle();
        ASSERT_TRUE(window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                        ->setPath(FileName::fromText(source)));
        ASSERT_TRUE(filesListed());
    }
    void click(const char* name) {
        QTest::mouseClick(find<QWidget>(QLatin1String(name)), Qt::LeftButton);
        settle();
    }
    void transfer() {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
        settle();
    }
    QString inSource(const QString& name) const { return source + QLatin1Char('/') + name; }
    static QStringList contents(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    QString source;
};

struct Mode {
    const char* name;
    bool move;
    bool overwrite;
};
constexpr Mode kModes[] = {
    {"copy", false, false},
    {"move", true, false},
    {"copy, overwrite", false, true},
    {"move, overwrite", true, true},
};

class CardSortingTest : public SortingTest, public testing::WithParamInterface<VolumeKind> {
protected:
    void SetUp() override {
        SortingTest::SetUp();
        card = std::make_unique<MountedVolume>(GetParam());
        if (!card->isMounted()) GTEST_SKIP() << card->skipReason().toStdString();
    }
    void TearDown() override {
        SortingTest::TearDown();
        card.reset();
    }

    std::unique_ptr<MountedVolume> card;
};

// A free name, then a name already taken: numbered, or replaced when overwriting.
TEST_P(CardSortingTest, EveryModeSortsOntoTheCard) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        window.reset();
        const QString slot = card->filePath(QString::fromLatin1(mode.name).remove(' ').remove(','));
        settle();
        ASSERT_TRUE(QDir().mkpath(slot));
        writePicture(inSource("free.jpg"), 30, 20, "JPEG");
        writePicture(inSource("taken.jpg"), 31, 20, "JPEG");
        const QByteArray free = readFile(inSource("free.jpg"));
        const QByteArray taken = readFile(inSource("taken.jpg"));
        test::writeFile(slot + "/taken.jpg", "the card's own picture");
        openWith(slot, mode.move, mode.overwrite);

        transfer();  // free.jpg, the first line
        transfer();  // taken.jpg

        settle();
        EXPECT_EQ(platform.messages, QStringList{});
        EXPECT_EQ(readFile(slot + "/free.jpg"), free);
        if (mode.overwrite) {
            settle();
            EXPECT_EQ(readFile(slot + "/taken.jpg"), taken);
            EXPECT_EQ(contents(slot), (QStringList{"free.jpg", "taken.jpg"}));
        } else {
            settle();
            EXPECT_EQ(readFile(slot + "/taken.jpg"), "the card's own picture");
            EXPECT_EQ(readFile(slot + "/taken0000.jpg"), taken);
            EXPECT_EQ(contents(slot), (QStringList{"free.jpg", "taken.jpg", "taken0000.jpg"}));
        }
        settle();
        EXPECT_EQ(contents(source),
                  mode.move ? QStringList{} : QStringList({"free.jpg", "taken.jpg"}));
        for (const QString& name : contents(source)) QFile::remove(inSource(name));
    }
}

// Two pictures whose names differ only in letter case, moved with overwrite on: the card
// would take the second for the first; both must arrive, the second numbered.
TEST_P(CardSortingTest, NamesThatDifferInLetterCaseAreBothKept) {
    writePicture(inSource("A.jpg"), 30, 20, "JPEG");
    writePicture(inSource("a.jpg"), 40, 20, "JPEG");
    const QByteArray upper = readFile(inSource("A.jpg"));
    const QByteArray lower = readFile(inSource("a.jpg"));
    openWith(card->path(), true, true);

    transfer();
    transfer();

    settle();
    EXPECT_EQ(platform.messages, QStringList{});
    EXPECT_EQ(contents(source), QStringList{});
    const QStringList arrived = contents(card->path());
    settle();
    ASSERT_EQ(arrived.size(), 2) << arrived.join(' ').toStdString();
    QList<QByteArray> bytes{readFile(card->filePath(arrived[0])),
                            readFile(card->filePath(arrived[1]))};
    settle();
    EXPECT_TRUE(bytes.contains(upper));
    EXPECT_TRUE(bytes.contains(lower));
}

// The card takes "A.jpg" for its "a.jpg": the cue numbers the picture, as the copy will, with
// no look at the card on the window's thread.
TEST_P(CardSortingTest, TheCueCountsANameTheCardHoldsInOtherLetterCaseAsTaken) {
    test::writeFile(card->filePath(QStringLiteral("a.jpg")), "on the card");
    writePicture(inSource("A.jpg"), 30, 20, "JPEG");
    openWith(card->path(), false, false);
    QThread* const gui = QThread::currentThread();
    std::atomic<int> lookedOnGuiThread = 0;
    platform.beforeOperation = [&](Operation operation, const FileName&) {
        if (operation == Operation::Exists && QThread::currentThread() == gui) ++lookedOnGuiThread;
    };
    const SlotForecast forecast = window->session().forecast(
        FileName::fromText(source), FileName::fromText(QStringLiteral("A.jpg")))[0];
    platform.beforeOperation = nullptr;
    EXPECT_EQ(forecast.clash, Clash::Numbered);
    EXPECT_EQ(forecast.targetName, FileName::fromText(QStringLiteral("A0000.jpg")));
    EXPECT_EQ(lookedOnGuiThread, 0);

    transfer();
    EXPECT_EQ(readFile(card->filePath(QStringLiteral("a.jpg"))), QByteArray("on the card"));
    EXPECT_TRUE(QFile::exists(card->filePath(QStringLiteral("A0000.jpg"))));
}

TEST_P(CardSortingTest, ANameTheCardCannotTakeIsSaidSo) {
    writePicture(inSource("12:30.jpg"), 30, 20, "JPEG");
    openWith(card->path(), false, false);

    transfer();

    settle();
    EXPECT_EQ(platform.messages,
              QStringList{QStringLiteral(
                  "コピーに失敗しました（保存先のドライブではこの名前を使えません）")});
    settle();
    EXPECT_EQ(contents(card->path()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Cards, CardSortingTest,
                         testing::Values(VolumeKind::Fat32Fuse, VolumeKind::ExfatFuse,
                                         VolumeKind::Fat32Kernel, VolumeKind::ExfatKernel),
                         [](const testing::TestParamInfo<VolumeKind>& row) {
                             return std::string(MountedVolume::kindName(row.param));
                         });

// The slot is the source folder through bindfs: move with overwrite keeps the picture and says
// that the source could not be deleted.
TEST_F(SortingTest, ASecondMountOfTheSourceFolderKeepsThePicture) {
    writePicture(inSource("photo.jpg"), 30, 20, "JPEG");
    const QByteArray bytes = readFile(inSource("photo.jpg"));
    MountedVolume again(VolumeKind::SecondMount, source);
    if (!again.isMounted()) GTEST_SKIP() << again.skipReason().toStdString();
    openWith(again.path(), true, true);

    transfer();

    settle();
    EXPECT_EQ(platform.messages, QStringList{QStringLiteral("元ファイルを削除できませんでした")});
    // The file the overwrite replaced (the picture itself, seen through the second mount) is
    // kept in the trash at the top of that mount, which is the source folder.
    const QString trash = QStringLiteral(".Trash-%1").arg(getuid());
    settle();
    EXPECT_EQ(contents(source), (QStringList{trash, "photo.jpg"}));
    EXPECT_EQ(readFile(inSource(trash + "/files/photo.jpg")), bytes);
    EXPECT_EQ(readFile(inSource("photo.jpg")), bytes);
    window.reset();  // nothing may hold the mount when it goes
}

mode_t bitsOf(const QString& file) { return test::statOf(file).st_mode & 07777; }

// An overwrite that fails leaves the read-only target as it was, bits included.
TEST_F(SortingTest, AFailedOverwriteLeavesTheTargetsBits) {
    const QString target = path(QStringLiteral("target"));
    settle();
    ASSERT_TRUE(QDir().mkpath(target));
    for (const Mode& mode : {kModes[2], kModes[3]}) {
        SCOPED_TRACE(mode.name);
        window.reset();
        platform.messages.clear();
        writePicture(inSource("photo.jpg"), 30, 20, "JPEG");
        // The last pass left it read-only: only root could write it again.
        QFile::remove(target + "/photo.jpg");
        test::writeFile(target + "/photo.jpg", "old bytes");
        settle();
        ASSERT_EQ(chmod(QFile::encodeName(target + "/photo.jpg").constData(), 0444), 0);
        platform.failWith(mode.move ? Operation::MoveFile : Operation::CopyFile,
                          ErrorNumber::DiskFull);
        openWith(target, mode.move, mode.overwrite);

        transfer();

        platform.clearFailures();
        settle();
        EXPECT_EQ(platform.messages.size(), 1);
        EXPECT_EQ(readFile(target + "/photo.jpg"), "old bytes");
        EXPECT_EQ(bitsOf(target + "/photo.jpg"), 0444u);
        EXPECT_TRUE(QFileInfo::exists(inSource("photo.jpg")));
    }
}

// A link at the target's name is replaced by the picture; the file it led to, outside the
// destination, stays read-only and unchanged.
TEST_F(SortingTest, AnOverwriteNeverActsThroughALinkAtTheTarget) {
    const QString target = path(QStringLiteral("target"));
    const QString guarded = path(QStringLiteral("guarded.jpg"));
    settle();
    ASSERT_TRUE(QDir().mkpath(target));
    test::writeFile(guarded, "someone else's file");
    settle();
    ASSERT_EQ(chmod(QFile::encodeName(guarded).constData(), 0444), 0);
    test::makeSymlink(guarded, target + "/photo.jpg");
    writePicture(inSource("photo.jpg"), 30, 20, "JPEG");
    const QByteArray bytes = readFile(inSource("photo.jpg"));
    openWith(target, false, true);

    transfer();

    settle();
    EXPECT_EQ(platform.messages, QStringList{});
    EXPECT_FALSE(QFileInfo(target + "/photo.jpg").isSymLink());
    EXPECT_EQ(readFile(target + "/photo.jpg"), bytes);
    EXPECT_EQ(readFile(guarded), "someone else's file");
    EXPECT_EQ(bitsOf(guarded), 0444u);
}

}  // namespace
}  // namespace zubrik
