// SPDX-License-Identifier: MIT
// Folders dragged from a file manager onto a slot, through the window's own controls.
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <memory>
#include <vector>

#include <unistd.h>

#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"

namespace zubrik {
namespace {

// The four controls of a slot a folder may be dropped on.
const char* const kTargets[] = {"Frame1", "SendCmd", "FolderName", "SendFname"};

// The helpers turn a path into a URL, the URL into mime data, and the mime data into an enter and
// a drop event sent straight to a control, so no real drag is needed. The tests then compare three
// views of the result: the session's destinations, the slot's two boxes and the status line.
class SlotDropTest : public WindowTest {
protected:
    // Builds the object name from the control's name and the zero-based slot: "Frame1" and 3 give
    // "Frame1(3)".
    QWidget* control(const char* name, int slot) {
        return find<QWidget>(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(slot));
    }

    static std::unique_ptr<QMimeData> urls(const QList<QUrl>& list) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(list);
        return data;
    }

    // Takes text, so it suits names that are valid Unicode; a name with other bytes needs
    // fileUrlOfBytes.
    static QUrl fileUrl(const QString& path) { return QUrl::fromLocalFile(path); }

    // As a file manager writes a local path that is not UTF-8: each such byte percent-encoded.
    static QUrl fileUrlOfBytes(const FileName& path) {
        return QUrl::fromEncoded("file://" + path.bytes().toPercentEncoding("/"));
    }

    // The defaults describe a drag refused on entry: drop() then returns early, with dropAccepted
    // still false and the action still IgnoreAction.
    struct Dropped {
        bool enterAccepted = false;
        bool dropAccepted = false;
        Qt::DropAction action = Qt::IgnoreAction;
    };

    // Drags the data over the control and drops it there, as the window system delivers it.
    static Dropped drop(QWidget* target, const QMimeData& data,
                        Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction |
                                                  Qt::LinkAction) {
        Dropped result;
        const QPoint middle = target->rect().center();
        // Qt starts the event as ignored, so isAccepted() is true afterwards only if a handler
        // accepted it. The event keeps a plain pointer to the data, which the caller must keep
        // alive until drop() returns.
        QDragEnterEvent enter(middle, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        result.enterAccepted = enter.isAccepted();
        // A refused drag gets no drop, just as in a real drag session.
        if (!result.enterAccepted) return result;
        QDropEvent dropped(middle, offered, &data, Qt::LeftButton, Qt::NoModifier);
        // The action chosen on entry is carried into the drop. Without this the drop would start
        // from Qt's own default for the offered actions, not from the window's answer.
        dropped.setDropAction(enter.dropAction());
        QApplication::sendEvent(target, &dropped);
        result.dropAccepted = dropped.isAccepted();
        result.action = dropped.dropAction();
        return result;
    }

    QString status() { return find<QLabel>(QStringLiteral("statusLine"))->text(); }

    // Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
    // returns a value.
    FileName makeFolderIn(const QString& name) {
        FileName folder = test::pathIn(root, name);
        EXPECT_TRUE(test::makeFolder(folder));
        return folder;
    }
};

TEST_F(SlotDropTest, AFolderDroppedOnAnyOfASlotsControlsBecomesItsFolder) {
    Form1& form = open();
    const FileName folder = makeFolderIn(QStringLiteral("猫"));
    const auto data = urls({fileUrl(folder.shown())});
    // Two slots by four controls make eight drops of the same data. The status line counts slots
    // from one, so slot 0 reads コピー先(1) and slot 3 reads コピー先(4).
    for (int slot : {0, 3}) {
        for (const char* target : kTargets) {
            SCOPED_TRACE(
                QStringLiteral("%1(%2)").arg(QLatin1String(target)).arg(slot).toStdString());
            // The slot is put back to the root folder each time. Otherwise it would already hold
            // the dropped folder from the second control on, and a drop that did nothing would
            // pass.
            form.session().destinations().setFolder(slot, test::pathIn(root));
            std::vector<FileName> before;
            before.reserve(kSlotCount);
            // Taken after the reset and before the drop, so the loop at the end can tell that no
            // other slot changed. While slot 3 is tested, slot 0 still holds the folder from its
            // own last drop.
            for (int other = 0; other < kSlotCount; ++other) {
                before.push_back(form.session().destinations().folder(other));
            }
            QWidget* widget = control(target, slot);
            // Fatal, because the next lines dereference the widget.
            ASSERT_NE(widget, nullptr);
            // A real drag only reaches a widget that takes drops.
            EXPECT_TRUE(widget->acceptDrops());

            const Dropped dropped = drop(widget, *data);
            EXPECT_TRUE(dropped.enterAccepted);
            EXPECT_TRUE(dropped.dropAccepted);
            // Never a move: the file manager would delete what was dropped.
            EXPECT_EQ(dropped.action, Qt::LinkAction);
            EXPECT_EQ(form.session().destinations().folder(slot), folder);
            // The name box shows the last part of the path, the other box the whole path.
            EXPECT_EQ(form.folderName(slot)->text(), QStringLiteral("猫"));
            EXPECT_EQ(form.sendFname(slot)->text(), folder.shown());
            EXPECT_EQ(status(), QStringLiteral("「猫」をコピー先(%1)にしました").arg(slot + 1));
            for (int other = 0; other < kSlotCount; ++other) {
                if (other == slot) continue;
                EXPECT_EQ(form.session().destinations().folder(other), before[other]) << other;
            }
        }
    }
}

// With all three actions offered, the test above gets a link. Here the link is taken away first,
// which leaves a copy, and then the copy too, which leaves nothing the slot will take.
TEST_F(SlotDropTest, WithoutALinkTheDropIsACopyAndWithOnlyAMoveItIsRefused) {
    Form1& form = open();
    const FileName folder = makeFolderIn(QStringLiteral("sorted"));
    const auto data = urls({fileUrl(folder.shown())});

    const Dropped copied = drop(control("SendCmd", 1), *data, Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(copied.dropAccepted);
    EXPECT_EQ(copied.action, Qt::CopyAction);
    EXPECT_EQ(form.session().destinations().folder(1), folder);

    // Goes to slot 2, which has had no folder, so hasFolder(2) shows that the refused drop set
    // nothing.
    const Dropped moved = drop(control("SendCmd", 2), *data, Qt::MoveAction);
    EXPECT_FALSE(moved.dropAccepted);
    EXPECT_FALSE(form.session().destinations().hasFolder(2));
    EXPECT_EQ(status(), QStringLiteral("移動のドラッグではフォルダを指定できません"));
}

// The folder is declared before the guard that points to it, so it is still alive when the guard's
// deleter removes it, also when an assertion ends the test early.
TEST_F(SlotDropTest, ANameThatIsNotUtf8KeepsItsBytes) {
    Form1& form = open();
    // "カメラ" in Shift-JIS, as an old camera card names its folder.
    const FileName folder =
        test::pathIn(root).joined(FileName::fromBytes(QByteArray("\x83J\x83\x81\x83\x89")));
    ASSERT_TRUE(test::makeFolder(folder));
    // QTemporaryDir removes what it holds by text names, which this one has not.
    const std::unique_ptr<const FileName, void (*)(const FileName*)> removed(
        &folder, [](const FileName* made) { ::rmdir(made->data()); });
    const auto data = urls({fileUrlOfBytes(folder)});

    const Dropped dropped = drop(control("FolderName", 4), *data);
    EXPECT_TRUE(dropped.dropAccepted);
    // Compares raw bytes: two names that differ on disk could look alike once turned into text.
    // The box on the next line shows the decoded form, where the six bytes make three characters,
    // two bytes each.
    EXPECT_EQ(form.session().destinations().folder(4).bytes(), folder.bytes());
    EXPECT_EQ(form.folderName(4)->text(), QStringLiteral("カメラ"));
}

// Five kinds of payload on four controls make twenty drops on slot 2, which has a folder
// beforehand so that a refusal can be seen to keep it.
TEST_F(SlotDropTest, WhatIsNotOneLocalFolderIsRefusedAndTheSlotKeepsItsFolder) {
    Form1& form = open();
    const FileName kept = makeFolderIn(QStringLiteral("kept"));
    const FileName other = makeFolderIn(QStringLiteral("other"));
    // The picture really exists, so it is refused for being a file and not for being absent.
    const QString file = path(QStringLiteral("photo.jpg"));
    writePicture(file, 4, 4, "JPEG");

    // The reason is the exact status text expected, so a refusal on the wrong grounds fails too.
    struct Case {
        const char* what;
        QList<QUrl> dropped;
        QString reason;
    };
    // Both folders in the second row exist and would do singly, so their number is what is
    // refused. In the fourth row the path also exists on this computer, so the host "fileserver"
    // alone tells that the folder is elsewhere.
    const std::vector<Case> cases{
        {"a file",
         {fileUrl(file)},
         QStringLiteral("ファイルは指定できません。フォルダをドロップしてください")},
        {"two folders",
         {fileUrl(kept.shown()), fileUrl(other.shown())},
         QStringLiteral("フォルダは一つずつドロップしてください")},
        {"a web address",
         {QUrl(QStringLiteral("https://example.org/pictures/"))},
         QStringLiteral("このコンピュータ上のフォルダではないため、指定できません")},
        {"a folder on another machine",
         {QUrl(QStringLiteral("file://fileserver") + other.shown())},
         QStringLiteral("このコンピュータ上のフォルダではないため、指定できません")},
        {"a folder that is not there",
         {fileUrl(path(QStringLiteral("gone")))},
         QStringLiteral("このフォルダはありません")},
    };
    for (const Case& c : cases) {
        for (const char* target : kTargets) {
            SCOPED_TRACE(std::string(c.what) + " on " + target);
            form.session().destinations().setFolder(2, kept);
            // Cleared before each drop, because the previous control expects the same text and its
            // message would otherwise satisfy the check.
            find<QLabel>(QStringLiteral("statusLine"))->clear();
            const auto data = urls(c.dropped);
            const Dropped dropped = drop(control(target, 2), *data);
            // The drag is let in, so that the drop can tell why it is refused.
            EXPECT_TRUE(dropped.enterAccepted);
            EXPECT_FALSE(dropped.dropAccepted);
            EXPECT_EQ(form.session().destinations().folder(2), kept);
            EXPECT_EQ(form.folderName(2)->text(), QStringLiteral("kept"));
            EXPECT_EQ(status(), c.reason);
        }
    }
}

TEST_F(SlotDropTest, AFolderThatCannotBeOpenedIsRefusedAsTheDialogRefusesIt) {
    Form1& form = open();
    const FileName folder = makeFolderIn(QStringLiteral("locked"));
    // The folder exists and the failure is put on listing it, so the refusal must come from trying
    // to open it and not from a check that it is there.
    platform.failWith(Operation::ListFolder, ErrorNumber::PermissionDenied);
    const auto data = urls({fileUrl(folder.shown())});
    const Dropped dropped = drop(control("Frame1", 0), *data);
    // Lifted right after the drop so that the failure touches nothing that runs later.
    platform.clearFailures();
    EXPECT_FALSE(dropped.dropAccepted);
    EXPECT_FALSE(form.session().destinations().hasFolder(0));
    EXPECT_EQ(status(), QStringLiteral("このフォルダは開けません"));
}

TEST_F(SlotDropTest, TextIsNotLetInAndABoxTakesNoTypedDrop) {
    Form1& form = open();
    QMimeData text;
    // The text looks like a path but carries no URL. A line edit takes dropped text by default, so
    // without a refusal the path could land in the box and replace "select none" while the slot
    // has no folder.
    text.setText(path(QStringLiteral("typed")));
    for (const char* target : kTargets) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(drop(control(target, 1), text).enterAccepted);
    }
    EXPECT_EQ(form.sendFname(1)->text(), QStringLiteral("select none"));
    EXPECT_FALSE(form.session().destinations().hasFolder(1));
}

TEST_F(SlotDropTest, TheModeNamesTheSlotInTheStatusLine) {
    Form1& form = open();
    // After this click the status line speaks of 移動先 instead of コピー先, while the drop sets the
    // slot's folder as before. Slot 1 is shown as 2.
    QTest::mouseClick(find<QWidget>(QStringLiteral("Label1")), Qt::LeftButton);
    const FileName folder = makeFolderIn(QStringLiteral("moved"));
    const auto data = urls({fileUrl(folder.shown())});
    ASSERT_TRUE(drop(control("SendFname", 1), *data).dropAccepted);
    EXPECT_EQ(form.session().destinations().folder(1), folder);
    EXPECT_EQ(status(), QStringLiteral("「moved」を移動先(2)にしました"));
}

}  // namespace
}  // namespace zubrik
