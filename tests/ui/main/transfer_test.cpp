// SPDX-License-Identifier: MIT
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <unistd.h>

#include <memory>
#include <utility>

#include "tests/support/gate.h"
#include "tests/support/held_folder.h"
#include "tests/support/seam.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/check_value.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::leftoverTemporaries;
using test::readFile;

// A source folder of small pictures, each with bytes of its own, and destination folders.
class TransferTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        source = path(QStringLiteral("source"));
        settle();
        ASSERT_TRUE(QDir().mkpath(source));
    }

    // Picture i is 20 + i wide, so both its bytes and its preview size identify it. The names come
    // back in the order a listing by name gives, which holds up to ten files: f10.jpg would sort
    // before f2.jpg.
    QStringList makeSource(int count) {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("f%1.jpg").arg(i);
            writePicture(source + QLatin1Char('/') + names.last(), 20 + i, 16, "JPEG");
        }
        return names;
    }

    QString folder(const QString& name) {
        QString made = path(name);
        settle();
        // EXPECT is used because an ASSERT cannot return from a function that has a result. A
        // folder that already exists is no error for mkpath.
        EXPECT_TRUE(QDir().mkpath(made));
        return made;
    }

    void openSource() {
        settle();
        ASSERT_TRUE(window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                        ->setPath(FileName::fromText(source)));
        ASSERT_TRUE(filesListed());
    }
    void transferTo(int slot) {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(%1)").arg(slot)),
                          Qt::LeftButton);
        settle();
    }
    void clickLabel(const char* name) {
        QTest::mouseClick(find<QWidget>(QLatin1String(name)), Qt::LeftButton);
        settle();
    }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    // What the user sees: the listed names and the selected one.
    QStringList listed() {
        QStringList names;
        for (int i = 0; i < files()->listCount(); ++i) {
            names << files()->lineText(i);
        }
        return names;
    }
    static QStringList contents(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    // Used between the passes of a loop to start again from an empty source. QFile::remove does
    // not delete folders, so one in the source would fail the assertion.
    void emptySource() {
        for (const QString& name : contents(source)) {
            settle();
            ASSERT_TRUE(QFile::remove(source + QLatin1Char('/') + name));
        }
    }

    QString source;
};

TEST_F(TransferTest, CopyModeWorksDownAFolderIntoThreeSlots) {
    const QStringList names = makeSource(5);
    // The bytes are kept before anything is transferred, so both the copies and the sources can be
    // checked against what was there at the start.
    QMap<QString, QByteArray> original;
    for (const QString& name : names) {
        original[name] = readFile(source + QLatin1Char('/') + name);
    }
    open();
    const QStringList slotFolders{folder(QStringLiteral("cats")), folder(QStringLiteral("dogs")),
                                  folder(QStringLiteral("birds"))};
    for (int i = 0; i < 3; ++i) {
        chooseSlotFolder(i, slotFolders[i]);
    }
    openSource();
    settle();
    ASSERT_EQ(files()->fileName(), FileName::fromText(names[0]));

    // Line after line: file i goes to slot i % 3 and the next line is selected and previewed.
    for (int i = 0; i < 5; ++i) {
        // Five files over three slots: f0 to slot 0, f1 to 1, f2 to 2, f3 to 0 again and f4 to 1.
        // The folder checks after the loop follow from this.
        const int slot = i % 3;
        transferTo(slot);
        settle();
        EXPECT_EQ(readFile(slotFolders[slot] + QLatin1Char('/') + names[i]), original[names[i]]);
        EXPECT_EQ(listed(), names);  // the source stays
        // Capped at 4 because there is no line after f4.jpg: after i = 3 and again after i = 4 the
        // selected line is 4.
        const int next = std::min(i + 1, 4);
        settle();
        EXPECT_EQ(files()->listIndex(), next);
        EXPECT_EQ(window->session().nowListIndex(), next);
        EXPECT_TRUE(window->state().picLoaded);
        // The next file is previewed (each is 20 + its number wide), decoded once.
        settle();
        EXPECT_EQ(find<QWidget>(QStringLiteral("Image1"))->size(), QSize(20 + next, 16));
        // The count covers the whole test so far, so it also shows that the picture was not
        // decoded again. For f4.jpg it must still be 1 after the last click, which leaves that
        // line selected.
        EXPECT_EQ(platform.calls(Operation::LoadPicture,
                                 FileName::fromText(source + QLatin1Char('/') + names[next])),
                  1);
    }
    // The last line stays selected: the last click copied f4 and kept line 4.
    settle();
    EXPECT_EQ(contents(slotFolders[0]), (QStringList{names[0], names[3]}));
    EXPECT_EQ(contents(slotFolders[1]), (QStringList{names[1], names[4]}));
    EXPECT_EQ(contents(slotFolders[2]), (QStringList{names[2]}));
    for (const QString& name : names) {
        settle();
        EXPECT_EQ(readFile(source + QLatin1Char('/') + name), original[name]);
    }
    settle();
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(TransferTest, MoveModeFromAFreshFolderTakesTheFirstLineEachTime) {
    const QStringList names = makeSource(4);
    const QByteArray first = readFile(source + QStringLiteral("/f0.jpg"));
    open();
    const QString target = folder(QStringLiteral("target"));
    chooseSlotFolder(0, target);
    clickLabel("Label1");
    settle();
    openSource();
    for (int moved = 1; moved <= 4; ++moved) {
        transferTo(0);
        settle();
        EXPECT_EQ(listed(), names.mid(moved));
        EXPECT_EQ(files()->listIndex(), moved < 4 ? 0 : -1);
        EXPECT_EQ(window->state().picLoaded, moved < 4);
        // The session's index stays 0 even when the list is empty and its own index is -1, so the
        // two do not agree in that state.
        EXPECT_EQ(window->session().nowListIndex(), 0);
    }
    settle();
    EXPECT_EQ(contents(target), names);
    EXPECT_EQ(readFile(target + QStringLiteral("/f0.jpg")), first);
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(TransferTest, MoveModeAfterClickingTheFifthLineSelectsTheRememberedLine) {
    const QStringList names = makeSource(6);
    open();
    const QString target = folder(QStringLiteral("target"));
    chooseSlotFolder(2, target);
    clickLabel("Label1");
    settle();
    openSource();
    QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, files()->lineRect(4).center());
    settle();
    ASSERT_EQ(files()->fileName(), FileName::fromText(names[4]));
    transferTo(2);
    settle();
    EXPECT_EQ(contents(target), QStringList{names[4]});
    EXPECT_FALSE(listed().contains(names[4]));
    EXPECT_EQ(files()->listIndex(), 0);
    EXPECT_EQ(files()->fileName(), FileName::fromText(names[0]));
}

// After a transfer that did not go as the click foresaw, the list read again selects the
// remembered line, and that picture is the one on screen: a failed move's own picture, to be
// sent again, or the numbered copy made beside the picture in the source folder.
TEST_F(TransferTest, TheRememberedLineIsSelectedInTheListAsItNowIs) {
    enum class Slot { Removed, SourceFolder, OtherVolumeSourceKept };
    struct Case {
        const char* name;
        Slot slot;
        bool move;
        QStringList listed;  // afterwards
        QString selected;
        int shownWidth;  // of the picture on screen: f<i>.jpg is 20 + i wide
        QStringList messages;
    };
    const QString attributes = QStringLiteral("属性変更エラー");
    const QString moveFailed = QStringLiteral("移動に失敗しました");
    const QString notDeleted = QStringLiteral("元ファイルを削除できませんでした");
    const QStringList all{QStringLiteral("f0.jpg"), QStringLiteral("f1.jpg"),
                          QStringLiteral("f2.jpg")};
    const std::vector<Case> cases{
        {"a move into a removed folder",
         Slot::Removed,
         true,
         all,
         "f0.jpg",
         20,
         {attributes, moveFailed}},
        {"a move whose source could not be deleted",
         Slot::OtherVolumeSourceKept,
         true,
         all,
         "f0.jpg",
         20,
         {notDeleted}},
        {"a copy numbered beside its picture",
         Slot::SourceFolder,
         false,
         {QStringLiteral("f0.jpg"), QStringLiteral("f00000.jpg"), QStringLiteral("f1.jpg"),
          QStringLiteral("f2.jpg")},
         "f00000.jpg",
         20,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptySource();
        makeSource(3);
        platform.messages.clear();
        platform.clearFailures();
        open();
        std::unique_ptr<QTemporaryDir> otherVolume;
        QString slotFolder = folder(QStringLiteral("target"));
        if (c.slot == Slot::SourceFolder) slotFolder = source;
        if (c.slot == Slot::OtherVolumeSourceKept) {
            otherVolume = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/zubrik-XXXXXX"));
            if (!otherVolume->isValid()) GTEST_SKIP() << "no /dev/shm for a second volume";
            slotFolder = otherVolume->path();
            platform.failWith(Operation::DeleteMovedSource, ErrorNumber::PermissionDenied);
        }
        chooseSlotFolder(0, slotFolder);
        if (c.move) clickLabel("Label1");
        openSource();
        if (c.slot == Slot::Removed) {
            ASSERT_TRUE(QDir(slotFolder).removeRecursively());
        }
        transferTo(0);
        settle();
        EXPECT_EQ(listed(), c.listed);
        EXPECT_EQ(files()->fileName(), FileName::fromText(c.selected));
        EXPECT_TRUE(window->state().picLoaded);
        EXPECT_EQ(find<QWidget>(QStringLiteral("Image1"))->width(), c.shownWidth);
        ASSERT_EQ(platform.messages.size(), c.messages.size())
            << platform.messages.join(u'|').toStdString();
        for (int i = 0; i < c.messages.size(); ++i) {
            EXPECT_TRUE(platform.messages[i].startsWith(c.messages[i]))
                << platform.messages[i].toStdString();
        }
        if (c.slot == Slot::SourceFolder) {
            ASSERT_TRUE(QFile::remove(source + QStringLiteral("/f00000.jpg")));
        }
        window.reset();
        if (c.slot != Slot::SourceFolder) QDir(path(QStringLiteral("target"))).removeRecursively();
    }
}

// A modal box runs the event loop: what arrives meanwhile waits its turn, and the transfer's
// messages come before those of the picture selected after it, as had it run first.
TEST_F(TransferTest, OneMessageBoxAtATimeTheTransfersFirst) {
    for (const bool decodedAhead : {true, false}) {
        SCOPED_TRACE(decodedAhead ? "next picture decoded ahead" : "next picture decoded late");
        emptySource();
        makeSource(1);
        test::writeFile(source + QStringLiteral("/f1.jpg"), "no picture at all");
        platform.messages.clear();
        platform.mostMessagesOpen = 0;
        open();
        test::Seam::setDecodingAhead(window->previews(), decodedAhead);
        const QString target = folder(QStringLiteral("target"));
        chooseSlotFolder(0, target);
        openSource();
        test::Seam::waitUntilIdle(window->previews());
        ASSERT_TRUE(QDir(target).removeRecursively());
        // Late: the faulty picture's decode arrives while the transfer's first box is open.
        test::Gate decode;
        const FileName faulty = FileName::fromText(source + QStringLiteral("/f1.jpg"));
        if (!decodedAhead) {
            platform.beforeOperation = [&decode, faulty](Operation operation, const FileName& at) {
                if (operation == Operation::LoadPicture && at == faulty) decode.pass();
            };
        }
        bool inBox = false;
        platform.whileMessageOpen = [&] {
            if (std::exchange(inBox, true)) return;
            decode.open();
            test::Seam::waitUntilIdle(window->previews());
            QCoreApplication::processEvents();
        };
        transferTo(0);
        settle();
        decode.open();
        platform.beforeOperation = nullptr;
        platform.whileMessageOpen = nullptr;
        EXPECT_EQ(platform.mostMessagesOpen, 1);
        ASSERT_EQ(platform.messages.size(), 3) << platform.messages.join(u'|').toStdString();
        EXPECT_EQ(platform.messages[0], QStringLiteral("属性変更エラー"));
        EXPECT_TRUE(platform.messages[1].startsWith(QStringLiteral("コピーに失敗しました")));
        EXPECT_EQ(platform.messages[2], QStringLiteral("イメージファイルが異常です"));
        window.reset();
    }
}

TEST_F(TransferTest, TheBareBoxesSwitchWhatTheButtonDoesButNoCaption) {
    const QStringList names = makeSource(2);
    const QString target = folder(QStringLiteral("target"));
    // The file already there is 50x40 and the source 20x16, so their bytes differ and a replaced
    // file can be told from one left alone.
    writePicture(target + QLatin1Char('/') + names[0], 50, 40, "JPEG");
    const QByteArray picture = readFile(source + QLatin1Char('/') + names[0]);
    open();
    chooseSlotFolder(0, target);
    for (const char* box : {"Check1", "Check2"}) {
        // The point (8, 8) lies in the box's top left corner, while a click without a position
        // would go to the middle of the widget. Both boxes are switched before the transfer: one
        // for moving, one for overwriting.
        QTest::mouseClick(find<QCheckBox>(QLatin1String(box)), Qt::LeftButton, {}, QPoint(8, 8));
        settle();
    }
    openSource();
    transferTo(0);
    settle();
    EXPECT_EQ(find<QPushButton>(QStringLiteral("CopyCmd(0)"))->text(), QStringLiteral("ｺﾋﾟｰ実行"));
    // Moved, and the file already there replaced rather than the new one numbered.
    settle();
    EXPECT_EQ(contents(target), QStringList{names[0]});
    EXPECT_EQ(readFile(target + QLatin1Char('/') + names[0]), picture);
    EXPECT_EQ(listed(), QStringList{names[1]});
}

TEST_F(TransferTest, TheLastLineInCopyModeStaysSelected) {
    const QStringList names = makeSource(3);
    open();
    chooseSlotFolder(0, folder(QStringLiteral("target")));
    openSource();
    // Row 2 is the last of three lines. With no next line to go to, copying has to leave both the
    // list and the session at 2.
    files()->setCurrentRow(2);
    transferTo(0);
    settle();
    EXPECT_EQ(files()->listIndex(), 2);
    EXPECT_EQ(window->session().nowListIndex(), 2);
}

TEST_F(TransferTest, OverwriteReplacesAReadOnlyTarget) {
    makeSource(1);
    open();
    const QString target = folder(QStringLiteral("target"));
    const QString old = target + QStringLiteral("/f0.jpg");
    test::writeFile(old, "old bytes");
    settle();
    // The write permission is taken away after the old bytes are written. Overwriting has to get
    // past this without a message and without falling back to a numbered name.
    ASSERT_TRUE(QFile::setPermissions(old, QFile::ReadOwner | QFile::ReadGroup));
    chooseSlotFolder(0, target);
    clickLabel("Label2");
    settle();
    openSource();
    transferTo(0);
    settle();
    EXPECT_EQ(readFile(old), readFile(source + QStringLiteral("/f0.jpg")));
    EXPECT_EQ(contents(target), QStringList{QStringLiteral("f0.jpg")});
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(TransferTest, AClashIsNumberedAndTheFileAlreadyThereIsUntouched) {
    makeSource(1);
    open();
    const QString target = folder(QStringLiteral("target"));
    test::writeFile(target + QStringLiteral("/f0.jpg"), "already here");
    chooseSlotFolder(0, target);
    openSource();
    transferTo(0);
    settle();
    EXPECT_EQ(readFile(target + QStringLiteral("/f0.jpg")), QByteArray("already here"));
    // The four digits follow the whole stem: f0 and 0000 give f00000.jpg. The list has one line,
    // which stays selected in copy mode, so the second click copies the same file and takes 0001.
    EXPECT_EQ(readFile(target + QStringLiteral("/f00000.jpg")),
              readFile(source + QStringLiteral("/f0.jpg")));
    transferTo(0);
    settle();
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/f00001.jpg")));
}

TEST_F(TransferTest, TheSourceFolderAsSlotNumbersACopyOrLeavesTheFileBe) {
    struct Case {
        bool move;
        bool overwrite;
        QStringList expected;  // the source folder afterwards
    };
    // With the source as its own destination, f0.jpg always clashes with itself. Without
    // overwriting it is numbered, so a copy leaves two files and a move only f00000.jpg. With
    // overwriting the file would replace itself, and it stays as it is.
    const std::vector<Case> cases{
        {false, false, {QStringLiteral("f0.jpg"), QStringLiteral("f00000.jpg")}},
        {true, false, {QStringLiteral("f00000.jpg")}},
        {false, true, {QStringLiteral("f0.jpg")}},
        {true, true, {QStringLiteral("f0.jpg")}},  // a move onto itself must not delete it
    };
    for (const Case& c : cases) {
        emptySource();
        makeSource(1);
        const QByteArray bytes = readFile(source + QStringLiteral("/f0.jpg"));
        // The messages are recorded outside the window and carry over from one pass to the next,
        // so they are cleared for each case.
        platform.messages.clear();
        open();
        chooseSlotFolder(0, source);
        if (c.move) clickLabel("Label1");
        if (c.overwrite) clickLabel("Label2");
        openSource();
        transferTo(0);
        settle();
        EXPECT_EQ(contents(source), c.expected) << c.move << c.overwrite;
        // The last expected name is the transfer's result: the numbered file where there is one,
        // else f0.jpg itself. It must hold the original bytes in all four cases.
        EXPECT_EQ(readFile(source + QLatin1Char('/') + c.expected.last()), bytes);
        EXPECT_TRUE(platform.messages.isEmpty()) << c.move << c.overwrite;
        EXPECT_EQ(listed(), c.expected);
    }
}

TEST_F(TransferTest, ALinkToTheSourceInTheSlotIsTheSameFile) {
    struct Case {
        const char* kind;
        bool hard;
    };
    for (const Case& c : {Case{"hard link", true}, Case{"symbolic link", false}}) {
        emptySource();
        makeSource(1);
        const QString original = source + QStringLiteral("/f0.jpg");
        const QByteArray bytes = readFile(original);
        const QString target = folder(QLatin1String(c.kind));
        const QString link = target + QStringLiteral("/f0.jpg");
        // link and symlink both fail when the name exists, so anything of that name is removed
        // first. When there is nothing to remove, the false result does not matter.
        QFile::remove(link);
        settle();
        // The path in the slot differs from the source's path, yet both lead to the same data.
        // Comparing paths would not notice this; the transfer has to compare the files themselves.
        ASSERT_EQ(c.hard ? ::link(QFile::encodeName(original), QFile::encodeName(link))
                         : ::symlink(QFile::encodeName(original), QFile::encodeName(link)),
                  0);
        open();
        chooseSlotFolder(0, target);
        // Moving with overwriting is the combination that could lose data here: replacing the
        // target and then deleting the source would act on a single file. Both names must still
        // give the bytes afterwards.
        clickLabel("Label1");
        settle();
        clickLabel("Label2");
        settle();
        openSource();
        transferTo(0);
        settle();
        EXPECT_EQ(readFile(original), bytes) << c.kind;
        EXPECT_EQ(readFile(link), bytes) << c.kind;
    }
}

TEST_F(TransferTest, RunningOutOfNumbersEndsTheProgramBeforeAnythingIsTouched) {
    // The name already ends in 9990, so one taken file in the target is enough to use up the
    // numbers, with no need for thousands of others.
    writePicture(source + QStringLiteral("/pic9990.jpg"), 10, 10, "JPEG");
    open();
    const QString target = folder(QStringLiteral("target"));
    test::writeFile(target + QStringLiteral("/pic9990.jpg"), "taken");
    chooseSlotFolder(0, target);
    clickLabel("Label1");
    settle();
    openSource();
    transferTo(0);
    settle();
    EXPECT_EQ(platform.messages, QStringList{QStringLiteral("自動採番の連番超過です")});
    EXPECT_EQ(platform.endCalls, 1);
    EXPECT_EQ(contents(target), QStringList{QStringLiteral("pic9990.jpg")});
    EXPECT_EQ(readFile(target + QStringLiteral("/pic9990.jpg")), QByteArray("taken"));
    EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("/pic9990.jpg")));
    // Both counts are at least 0, so a sum of 0 means that neither a copy nor a move was tried.
    // The next check adds that not even the attributes of the file in the slot were changed.
    EXPECT_EQ(platform.calls(Operation::CopyFile) + platform.calls(Operation::MoveFile), 0);
    EXPECT_EQ(platform.calls(Operation::ClearAttributes), 0);
}

// A name of 255 bytes is taken in the slot; its numbered name is longer than any volume here
// takes. The user hears that the name cannot be used, not that an attribute could not be
// changed, and no copy is tried under it.
TEST_F(TransferTest, ANumberedNameTooLongForTheVolumeIsSaidToBeUnusable) {
    // 251 letters and the four characters of ".jpg" make 255 bytes. Numbering adds four digits, so
    // the new name would have 259.
    const QString name = QString(251, QLatin1Char('a')) + QStringLiteral(".jpg");
    writePicture(source + QLatin1Char('/') + name, 10, 10, "JPEG");
    open();
    const QString target = folder(QStringLiteral("target"));
    test::writeFile(target + QLatin1Char('/') + name, "taken");
    chooseSlotFolder(0, target);
    openSource();
    settle();
    // Without a loaded picture the button does nothing, and the checks for zero copies and an
    // unchanged target would hold without testing the name.
    ASSERT_TRUE(window->state().picLoaded);
    transferTo(0);
    settle();
    EXPECT_EQ(platform.messages,
              QStringList{QStringLiteral(
                  "コピーに失敗しました（ファイル名が長すぎるか、使えない名前です）")});
    settle();
    EXPECT_EQ(platform.calls(Operation::CopyFile), 0);
    EXPECT_EQ(contents(target), QStringList{name});
    EXPECT_EQ(readFile(target + QLatin1Char('/') + name), QByteArray("taken"));
    EXPECT_TRUE(leftoverTemporaries(target).isEmpty());
}

TEST_F(TransferTest, TheButtonDoesNothingWithoutAPictureOrWithoutAFolder) {
    makeSource(1);
    test::writeFile(source + QStringLiteral("/g.jpg"), "not a picture");
    open();
    const QString target = folder(QStringLiteral("target"));
    openSource();
    settle();
    ASSERT_TRUE(window->state().picLoaded);
    transferTo(0);  // slot 0 has no folder yet
    chooseSlotFolder(1, target);
    settle();
    files()->setCurrentRow(1);  // the faulty g.jpg: nothing previewed
    settle();
    ASSERT_FALSE(window->state().picLoaded);
    // Slot 1 does have a folder, so the missing picture alone must stop this click, just as the
    // missing folder alone stopped the first.
    transferTo(1);
    settle();
    EXPECT_TRUE(contents(target).isEmpty());
    EXPECT_EQ(platform.calls(Operation::CopyFile), 0);
    EXPECT_EQ(platform.messages.size(), 1);  // only the faulty-picture message
}

TEST_F(TransferTest, AFolderCalledFolderNameIsAFolderLikeAnyOther) {
    makeSource(1);
    open();
    const QString target = folder(QStringLiteral("FolderName"));
    chooseSlotFolder(0, target);
    settle();
    // Makes sure that the label really reads FolderName before the transfer, so the copy that
    // follows shows that this text does not make the slot count as empty.
    ASSERT_EQ(window->folderName(0)->text(), QStringLiteral("FolderName"));
    openSource();
    transferTo(0);
    settle();
    EXPECT_EQ(contents(target), QStringList{QStringLiteral("f0.jpg")});
}

TEST_F(TransferTest, ANameTakenBetweenTheCheckAndTheCopyIsNeverReplaced) {
    makeSource(1);
    open();
    const QString target = folder(QStringLiteral("target"));
    // With f0.jpg taken, the copy is aimed at f00000.jpg, which is free when it is chosen and
    // taken by the hook below before the file is put there.
    test::writeFile(target + QStringLiteral("/f0.jpg"), "first");
    chooseSlotFolder(0, target);
    openSource();
    // Another program writes the numbered name just before the copy puts the file there.
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        // For CopyFile the hook is given the destination. The test for the ending lets it act on
        // f00000.jpg only, so the second attempt, at f00001.jpg, finds its name free.
        if (operation == Operation::CopyFile && path.bytes().endsWith("f00000.jpg")) {
            test::writeFile(path, "someone else");
        }
    };
    transferTo(0);
    settle();
    EXPECT_EQ(readFile(target + QStringLiteral("/f00000.jpg")), QByteArray("someone else"));
    EXPECT_EQ(readFile(target + QStringLiteral("/f00001.jpg")),
              readFile(source + QStringLiteral("/f0.jpg")));
    settle();
    EXPECT_TRUE(platform.messages.isEmpty());
}

// Every fault leaves the source intact, no torn or temporary file, and tells the user.
TEST_F(TransferTest, FaultsNeverLoseOrDamageAFile) {
    enum class Fault {
        FolderRemoved,
        SourceDeleted,
        SourceBecameFolder,
        TargetIsFolder,
        DiskFull,
        ImmutableTarget,
        NameTooLong,
    };
    struct Case {
        const char* name;
        Fault fault;
        QStringList messages;  // the beginnings of the texts shown
    };
    const QString copyFailed = QStringLiteral("コピーに失敗しました");
    const QString moveFailed = QStringLiteral("移動に失敗しました");
    const QString attributes = QStringLiteral("属性変更エラー");
    // The messages are those for copying; when moving, the last of each list is replaced further
    // down. Only the removed folder leads to two, the attribute error first and the failure after
    // it.
    const std::vector<Case> cases{
        {"destination folder removed", Fault::FolderRemoved, {attributes, copyFailed}},
        {"source deleted", Fault::SourceDeleted, {copyFailed}},
        {"source replaced by a folder", Fault::SourceBecameFolder, {copyFailed}},
        {"target name taken by a folder", Fault::TargetIsFolder, {copyFailed}},
        {"full disk", Fault::DiskFull, {copyFailed}},
        {"immutable target", Fault::ImmutableTarget, {copyFailed}},
        {"name too long", Fault::NameTooLong, {copyFailed}},
    };
    // Two modes and seven faults make fourteen passes, each with its own folders and its own
    // window.
    for (const bool move : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (move ? ", move" : ", copy"));
            QTemporaryDir area;
            source = area.filePath(QStringLiteral("source"));
            QString target = area.filePath(QStringLiteral("target"));
            settle();
            ASSERT_TRUE(QDir().mkpath(source));
            ASSERT_TRUE(QDir().mkpath(target));
            std::unique_ptr<test::SmallVolume> volume;
            // Locals are destroyed in reverse order: this object first, then the volume, and the
            // temporary area last. The area's folder is thus deleted only after the other two are
            // gone, so keep the declarations in this order.
            std::unique_ptr<test::ImmutableFile> immutable;

            QString name = QStringLiteral("photo.jpg");
            if (c.fault == Fault::NameTooLong) {
                name = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg");  // 255 bytes
            }
            const QString file = source + QLatin1Char('/') + name;
            // The XOR pattern changes from pixel to pixel and qRgb keeps the low eight bits of
            // each value. Such noise compresses badly at quality 100, which makes the file larger
            // than the 64 KiB volume; an assertion below checks this.
            QImage big(600, 400, QImage::Format_RGB32);
            for (int y = 0; y < big.height(); ++y) {
                for (int x = 0; x < big.width(); ++x) {
                    big.setPixel(x, y, qRgb((x * 7) ^ y, (y * 13) ^ x, x * y));
                }
            }
            settle();
            ASSERT_TRUE(big.save(file, "JPEG", 100));
            const QByteArray bytes = readFile(file);

            if (c.fault == Fault::DiskFull) {
                volume = std::make_unique<test::SmallVolume>("size=64k");
                // GTEST_SKIP returns from the whole test, not just from this pass. Without the
                // rights to mount, the cases after this one and all the moves are left out too.
                if (!volume->isMounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
                target = volume->path();
                settle();
                ASSERT_GT(bytes.size(), 64 * 1024);
            }
            const QString targetFile = target + QLatin1Char('/') + name;
            if (c.fault == Fault::TargetIsFolder) {
                settle();
                // The folder has something in it, so it cannot be removed as an empty one and
                // replaced by the file.
                ASSERT_TRUE(QDir().mkpath(targetFile + QStringLiteral("/inside")));
            }
            if (c.fault == Fault::ImmutableTarget) {
                test::writeFile(targetFile, "old");
                // Made immutable only after the old bytes are written, since the write would fail
                // afterwards.
                immutable = std::make_unique<test::ImmutableFile>(targetFile);
                if (!immutable->isSet()) GTEST_SKIP() << "needs root and chattr";
            }
            if (c.fault == Fault::NameTooLong) {
                test::writeFile(targetFile, "old");  // numbering makes the name too long
            }

            platform.messages.clear();
            open();
            chooseSlotFolder(0, target);
            if (move) clickLabel("Label1");
            // These two faults need the name itself to be used; with numbering, the transfer would
            // step aside to a free name and succeed. A name that is too long needs the opposite,
            // as it is numbering that lengthens it.
            const bool overwrite =
                c.fault == Fault::TargetIsFolder || c.fault == Fault::ImmutableTarget;
            if (overwrite) clickLabel("Label2");
            openSource();
            settle();
            ASSERT_EQ(files()->fileName(), FileName::fromText(name));

            // These three faults happen after the picture is listed and selected, so the window
            // starts the transfer from knowledge that is out of date. The others were prepared
            // before the window opened.
            switch (c.fault) {
                case Fault::FolderRemoved:
                    ASSERT_TRUE(QDir(target).removeRecursively());
                    break;
                case Fault::SourceDeleted:
                    ASSERT_TRUE(QFile::remove(file));
                    break;
                case Fault::SourceBecameFolder:
                    ASSERT_TRUE(QFile::remove(file));
                    ASSERT_TRUE(QDir().mkdir(file));
                    break;
                default:
                    break;
            }
            {
                // What failed has the folder read again, on the worker.
                const test::HeldFolder counted(platform, FileName::fromText(source), 1 << 20);
                transferTo(0);
                settle();
                // The source folder is read again after the failure, and none of those reads may
                // happen on the thread that serves the window, where a slow folder would freeze
                // it.
                EXPECT_EQ(counted.readOnGuiThread(), 0);
            }

            settle();
            // This has to be an ASSERT, because the loop below indexes the messages by the
            // expected count and would run past the end if fewer had come.
            ASSERT_EQ(platform.messages.size(), c.messages.size())
                << platform.messages.join(u'|').toStdString();
            for (int i = 0; i < c.messages.size(); ++i) {
                // The condition groups as (last message and moving). For a removed folder and a
                // move, message 0 is still the attribute error, while message 1 must begin with
                // the text for a failed move.
                const QString expected =
                    i + 1 == c.messages.size() && move ? moveFailed : c.messages[i];
                settle();
                EXPECT_TRUE(platform.messages[i].startsWith(expected))
                    << platform.messages[i].toStdString();
            }
            // In these two cases the test itself deleted the file, so there are no source bytes
            // left to compare.
            if (c.fault != Fault::SourceDeleted && c.fault != Fault::SourceBecameFolder) {
                settle();
                EXPECT_EQ(readFile(file), bytes);
            }
            // The target no longer exists where the fault was its removal, so there is nothing in
            // it to look at.
            if (QFileInfo::exists(target)) {
                settle();
                EXPECT_TRUE(leftoverTemporaries(target).isEmpty());
                for (const QString& entry : contents(target)) {
                    const QString full = target + QLatin1Char('/') + entry;
                    if (QFileInfo(full).isFile()) {
                        settle();
                        // A file in the target may be the old one or a complete new one. Any other
                        // content would mean that a partly written file had been left under a
                        // visible name. Folders are passed over, as one case puts one there.
                        EXPECT_TRUE(readFile(full) == "old" || readFile(full) == bytes)
                            << "torn file " << entry.toStdString();
                    }
                }
            }
            settle();
            // The list has to match the disk after the failure: the name is shown just when a
            // regular file is there. A deleted source, or one replaced by a folder, must have gone
            // from it.
            EXPECT_EQ(listed().contains(name), QFileInfo(file).isFile());
            // The window is closed before this pass's folders and volume are destroyed at the end
            // of the block, so it does not outlive the places it was showing.
            window.reset();
        }
    }
}

}  // namespace
}  // namespace zubrik
