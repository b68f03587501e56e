// SPDX-License-Identifier: MIT
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "tests/support/printers.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/directory_list.h"

namespace zubrik {
namespace {

// Opens a slot's folder dialog from the real window, works its controls and checks what the slot
// holds afterwards. The tests give withDialog a slot and a callback that runs while the dialog is
// open; the callback usually ends with choose, which takes a path, or an empty one to keep the
// list where it is, and the button to press. Results are read in two places that must agree: the
// slot's boxes and the session's destinations. The folder list works on a worker, so settle()
// stands between an action and the checks that depend on it. The later tests delete folders or
// make listing fail while the dialog is in use.
class SlotsTest : public WindowTest {
protected:
    // Slots count from zero, so "SendFname" and 1 give "SendFname(1)", the second slot's box.
    QLineEdit* box(const char* name, int slot) {
        return find<QLineEdit>(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(slot));
    }
};

TEST_F(SlotsTest, TheDialogOpensWithItsTitlePlaceControlsAndFocusAndIsDestroyedAfterUse) {
    open();
    // A QPointer turns null by itself when its object is destroyed, which lets the end of the test
    // ask whether the dialog is gone without touching freed memory.
    QPointer<QDialog> seen;
    withDialog(2, [&](QDialog& dialog) {
        seen = &dialog;
        settle();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ｺﾋﾟｰ先ﾌｫﾙﾀﾞの指定"));
        EXPECT_FALSE(dialog.windowIcon().isNull());
        EXPECT_EQ(dialog.geometry(), QRect(124, 106, 312, 237));
        const Qt::WindowFlags flags = dialog.windowFlags();
        settle();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        // Activation comes from the window system some time after the dialog is shown, so it is
        // waited for before focus is examined. A failed ASSERT in this callback leaves the
        // callback and not the whole test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_NE(dialog.focusWidget(), nullptr);
        EXPECT_EQ(dialog.focusWidget()->objectName(), QStringLiteral("DrvList2"));

        // The caption is compared for buttons and labels alone; the two lists leave it empty.
        struct Control {
            QString name;
            QRect geometry;
            QString caption;
        };
        const std::vector<Control> controls{
            {QStringLiteral("DrvList2"), {8, 8, 217, 20}, {}},
            {QStringLiteral("dirList2"), {8, 32, 217, 174}, {}},
            {QStringLiteral("CmdOk2"), {232, 8, 73, 25}, QStringLiteral("OK")},
            {QStringLiteral("CmdCancel2"), {232, 40, 73, 25}, QStringLiteral("Cancel")},
            {QStringLiteral("Comment"),
             {8, 216, 297, 17},
             QStringLiteral("ﾀﾞﾌﾞﾙｸﾘｯｸにより開いているﾌｫﾙﾀﾞが対象となります")},
        };
        for (const Control& c : controls) {
            auto* widget = dialog.findChild<QWidget*>(c.name);
            settle();
            ASSERT_NE(widget, nullptr) << c.name.toStdString();
            EXPECT_EQ(widget->geometry(), c.geometry) << c.name.toStdString();
            if (auto* button = qobject_cast<QPushButton*>(widget)) {
                settle();
                EXPECT_EQ(button->text(), c.caption);
                // Qt makes push buttons in a dialog autoDefault unless told otherwise, and Enter
                // would then press one. The Return key check further down relies on this being
                // off.
                EXPECT_FALSE(button->isDefault() || button->autoDefault());
            } else if (auto* label = qobject_cast<QLabel*>(widget)) {
                settle();
                EXPECT_EQ(label->text(), c.caption);
            }
        }
        // The dialog opens at the process's current folder for a slot without a folder.
        settle();
        EXPECT_EQ(dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"))->path(),
                  FileName::fromText(root.path()));

        // Enter and Esc do nothing here.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        settle();
        QTest::keyClick(&dialog, Qt::Key_Return);
        settle();
        // A plain QDialog closes on Escape, so staying visible shows that the key was held back.
        EXPECT_TRUE(dialog.isVisible());
        choose(dialog, {}, "CmdCancel2");
    });
    // Deletion asked for with deleteLater() waits as a posted event, which ordinary event
    // processing at this level may leave in the queue. Sending that event type explicitly makes
    // the null check below dependable.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_TRUE(seen.isNull());
}

struct LongNameCase {
    const char* box;
    QString whole;
    QString begins;  // what the box is drawn beginning with
};

// A folder's long name in a slot's boxes ends in an ellipsis where it says least (the path's
// start, the name's middle), rather than being cut off by the box's edge, and is whole in the
// tooltip.
TEST_F(SlotsTest, LongFolderNamesInTheSlotBoxesEndInAnEllipsisAndAreWholeInTheirTooltips) {
    open();
    const QString name = QStringLiteral("始まり") +
                         QStringLiteral("とても長いフォルダの名前").repeated(3) +
                         QStringLiteral("終わり");
    const QString folder = path(name);
    ASSERT_TRUE(QDir().mkpath(folder));
    window->session().destinations().setFolder(0, FileName::fromText(folder));
    settle();
    const LongNameCase cases[] = {
        {"FolderName", name, QStringLiteral("始ま")},
        {"SendFname", folder, QStringLiteral("…")},
    };
    for (const LongNameCase& c : cases) {
        SCOPED_TRACE(c.box);
        QLineEdit* shown = box(c.box, 0);
        EXPECT_EQ(shown->text(), c.whole);
        EXPECT_EQ(shown->toolTip(), folder);
        ASSERT_FALSE(shown->hasFocus());
        // The same box holding only what it should begin with, drawn by the line edit itself:
        // up to the end of that, the two are the same pixels.
        QLineEdit reference;
        reference.setReadOnly(true);
        reference.setFont(shown->font());
        reference.setPalette(shown->palette());
        reference.resize(shown->size());
        reference.setText(c.begins);
        const int strip = 2 + QFontMetrics(shown->font()).horizontalAdvance(c.begins);
        const QRect begin(0, 0, strip, shown->height());
        const QImage drawn =
            shown->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(begin);
        const QImage expected =
            reference.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(begin);
        EXPECT_EQ(drawn, expected) << "not drawn beginning with " << c.begins.toStdString();
    }
    // A name that fits is drawn as the line edit draws it.
    const QString shortName = path(QStringLiteral("猫"));
    ASSERT_TRUE(QDir().mkpath(shortName));
    window->session().destinations().setFolder(1, FileName::fromText(shortName));
    settle();
    EXPECT_EQ(box("FolderName", 1)->toolTip(), shortName);
}

TEST_F(SlotsTest, OkWritesThePathAndTheLastNameUpright) {
    open();
    const QString cats = path(QStringLiteral("Photos/Cats"));
    settle();
    // Creates Photos and Cats in one go. The two levels let the test tell the whole path in one
    // box from the last name in the other.
    ASSERT_TRUE(QDir().mkpath(cats));
    withDialog(1, [&](QDialog& dialog) { choose(dialog, cats, "CmdOk2"); });

    settle();
    EXPECT_EQ(box("SendFname", 1)->text(), cats);
    EXPECT_FALSE(box("SendFname", 1)->font().italic());
    EXPECT_FALSE(box("SendFname", 1)->font().bold());
    EXPECT_EQ(box("FolderName", 1)->text(), QStringLiteral("Cats"));
    EXPECT_FALSE(box("FolderName", 1)->font().italic());
    EXPECT_TRUE(box("FolderName", 1)->font().bold());
    // value(0) gives an empty string for an empty list, so a font without families fails the
    // comparison instead of crashing.
    EXPECT_EQ(box("FolderName", 1)->font().families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_TRUE(window->session().destinations().hasFolder(1));
    // The other slots are untouched.
    settle();
    // Slot 0 was never given a folder, so it must still show the text for none.
    EXPECT_EQ(box("SendFname", 0)->text(), QStringLiteral("select none"));
    EXPECT_FALSE(window->session().destinations().hasFolder(0));
}

// The root has no last name to show, so taking the part after the final slash would leave the name
// box empty.
TEST_F(SlotsTest, TheRootIsShownWholeInBothBoxes) {
    open();
    withDialog(4, [&](QDialog& dialog) { choose(dialog, QStringLiteral("/"), "CmdOk2"); });
    settle();
    EXPECT_EQ(box("SendFname", 4)->text(), QStringLiteral("/"));
    EXPECT_EQ(box("FolderName", 4)->text(), QStringLiteral("/"));
}

TEST_F(SlotsTest, CancelAndTheCloseBoxChangeNothing) {
    open();
    const QString first = path(QStringLiteral("first"));
    const QString second = path(QStringLiteral("second"));
    settle();
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    // The slot gets a real folder first, so that both ways out below have something they could
    // wrongly replace with the second one.
    withDialog(0, [&](QDialog& dialog) { choose(dialog, first, "CmdOk2"); });

    withDialog(0, [&](QDialog& dialog) { choose(dialog, second, "CmdCancel2"); });
    withDialog(0, [&](QDialog& dialog) {
        settle();
        // The list is moved to the second folder before closing, so that the close box has a
        // pending choice to drop.
        ASSERT_TRUE(dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"))
                        ->setPath(FileName::fromText(second)));
        dialog.close();
    });
    settle();
    EXPECT_EQ(box("SendFname", 0)->text(), first);
    EXPECT_EQ(box("FolderName", 0)->text(), QStringLiteral("first"));
    EXPECT_TRUE(box("FolderName", 0)->font().bold());
    EXPECT_FALSE(box("SendFname", 0)->font().italic());
}

TEST_F(SlotsTest, ReopeningOpensAtTheSlotsFolderOrItsNearestSurvivingParent) {
    open();
    const QString deep = path(QStringLiteral("a/b/c"));
    settle();
    ASSERT_TRUE(QDir().mkpath(deep));
    withDialog(3, [&](QDialog& dialog) { choose(dialog, deep, "CmdOk2"); });

    withDialog(3, [&](QDialog& dialog) {
        settle();
        EXPECT_EQ(dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"))->path(),
                  FileName::fromText(deep));
        choose(dialog, {}, "CmdCancel2");
    });

    settle();
    // Removes b together with c. Going up from a/b/c, a/b is gone as well, and a is the first
    // folder that still exists.
    ASSERT_TRUE(QDir(path(QStringLiteral("a/b"))).removeRecursively());
    withDialog(3, [&](QDialog& dialog) {
        settle();
        EXPECT_EQ(dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"))->path(),
                  FileName::fromText(path(QStringLiteral("a"))));
        choose(dialog, {}, "CmdCancel2");
    });
}

// OK when the dialog has no folder that can be opened now: nothing open (the start folder could
// not be listed), or the open folder deleted after it was opened.
struct OkCase {
    // Becomes part of the test's name, so it must be unique among the rows and hold just letters,
    // digits and underscores.
    const char* name;
    // Also the expected outcome: after the failed OK the slot has a folder exactly if it had one
    // before.
    bool slotHadAFolder;
    bool nothingOpen;  // else the open folder is deleted before OK
};

// GoogleTest finds this by argument type and prints the name in failure messages; without it the
// struct would be shown as raw bytes.
void PrintTo(const OkCase& c, std::ostream* out) { *out << c.name; }

// SlotsTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class OkWithoutAFolderTest : public SlotsTest, public testing::WithParamInterface<OkCase> {};

TEST_P(OkWithoutAFolderTest, ChangesNoSlotKeepsTheDialogAndCopiesNowhere) {
    const OkCase& c = GetParam();
    const QString source = path(QStringLiteral("source"));
    const QString kept = path(QStringLiteral("kept"));
    const QString doomed = path(QStringLiteral("dest/doomed"));
    // The doomed folder lies in dest, so that its parent outlives it and the list has somewhere to
    // go.
    for (const QString& folder : {source, kept, doomed}) {
        settle();
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    writePicture(source + QStringLiteral("/f0.jpg"), 8, 8, "JPEG");
    open();
    if (c.slotHadAFolder) {
        chooseSlotFolder(0, kept);
    }
    // What the boxes show is recorded rather than spelled out, so the same checks serve an empty
    // slot and one that holds the kept folder.
    const QString textBefore = box("SendFname", 0)->text();
    const QString nameBefore = box("FolderName", 0)->text();
    const bool italicBefore = box("SendFname", 0)->font().italic();

    // Set before the dialog opens, because it is the dialog's first listing that must fail and
    // leave the list with no path.
    if (c.nothingOpen) {
        platform.failWith(Operation::ListFolder, ErrorNumber::PermissionDenied);
    }
    withDialog(0, [&](QDialog& dialog) {
        // The failure stands until the dialog has tried its folder, on the list's worker.
        settle();
        platform.clearFailures();
        auto* folders = dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"));
        if (c.nothingOpen) {
            settle();
            ASSERT_TRUE(folders->path().isEmpty());
        } else {
            settle();
            // The folder has to be opened while it exists and removed afterwards; setPath on a
            // missing folder would not produce this state.
            ASSERT_TRUE(folders->setPath(FileName::fromText(doomed)));
            ASSERT_TRUE(QDir(doomed).removeRecursively());
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CmdOk2")), Qt::LeftButton);
        settle();
        EXPECT_TRUE(dialog.isVisible());
        // The list shows where the user can go on from.
        settle();
        // With nothing open the path stays empty. Otherwise the list has gone from dest/doomed up
        // to dest, though the slot hasn't taken it.
        EXPECT_EQ(folders->path(),
                  c.nothingOpen ? FileName() : FileName::fromText(path(QStringLiteral("dest"))));
        choose(dialog, {}, "CmdCancel2");
    });

    settle();
    EXPECT_EQ(window->session().destinations().hasFolder(0), c.slotHadAFolder);
    EXPECT_EQ(box("SendFname", 0)->text(), textBefore);
    EXPECT_EQ(box("FolderName", 0)->text(), nameBefore);
    EXPECT_EQ(box("SendFname", 0)->font().italic(), italicBefore);

    // A transfer reaches the slot's own folder or nothing; never the process's current folder.
    settle();
    ASSERT_TRUE(window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                    ->setPath(FileName::fromText(source)));
    // The copy needs a listed picture to work on. Without the wait the click could find no file,
    // and the checks for a missing copy would pass for the wrong reason.
    ASSERT_TRUE(filesListed());
    QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
    settle();
    // f0.jpg directly under the root would mean that a slot without a folder was taken as the
    // current folder. The copy may turn up in kept, and only in the rows where the slot held it.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("f0.jpg"))));
    EXPECT_EQ(QFile::exists(kept + QStringLiteral("/f0.jpg")), c.slotHadAFolder);
    EXPECT_TRUE(QFile::exists(source + QStringLiteral("/f0.jpg")));
    // No message was put up through the platform either, neither by OK nor by the copy button.
    EXPECT_TRUE(platform.messages.isEmpty());
}

// Two ways of having no usable folder, each with an empty slot and with one that holds a folder,
// make four rows.
INSTANTIATE_TEST_SUITE_P(Ok, OkWithoutAFolderTest,
                         testing::Values(OkCase{"NothingOpen", false, true},
                                         OkCase{"OpenFolderGone", false, false},
                                         OkCase{"NothingOpenSlotKeepsItsFolder", true, true},
                                         OkCase{"OpenFolderGoneSlotKeepsItsFolder", true, false}),
                         [](const testing::TestParamInfo<OkCase>& row) {
                             return std::string(row.param.name);
                         });

// The open folder removed meanwhile: OK says it is gone, shows its parent, and takes the parent
// only once the user has opened it.
TEST_F(SlotsTest, OkOnAFolderGoneSaysSoAndTakesTheParentOnlyOnceTheUserOpensIt) {
    const QString dest = path(QStringLiteral("dest"));
    const QString doomed = path(QStringLiteral("dest/doomed"));
    const QString other = path(QStringLiteral("other"));
    for (const QString& folder : {doomed, other}) ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        const char* what;
        // What the user does after the first OK, before the second; false: nothing.
        std::function<bool(DirectoryList&)> act;
        QString taken;  // by the second OK; empty: nothing, the dialog stays
    };
    // Finds the line by the path bytes it carries and not by its visible text. Returns false when
    // no line matches, so the caller's assertion fails instead of the test going on without a
    // click.
    const auto openLine = [](DirectoryList& list, const QString& folder) {
        const QByteArray bytes = FileName::fromText(folder).bytes();
        for (int i = 0; i < list.count(); ++i) {
            QListWidgetItem* line = list.item(i);
            if (line->data(Qt::UserRole).toByteArray() != bytes) continue;
            // A real double-click: the click first, then the double-click.
            const QPoint centre = list.visualItemRect(line).center();
            // Item views receive their mouse events on the viewport, and visualItemRect is in the
            // viewport's coordinates, so the point needs no mapping.
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            return true;
        }
        return false;
    };
    // The row that does nothing must stay first: all rows share one window and slot 0, and it
    // expects the slot to have no folder, which the later rows give it. The lambdas hold
    // references to the locals above, which outlive this list.
    const std::vector<Case> cases{
        {"nothing", [](DirectoryList&) { return true; }, QString()},
        {"the parent opened", [&](DirectoryList& list) { return openLine(list, dest); }, dest},
        {"another folder opened",
         [&](DirectoryList& list) { return list.setPath(FileName::fromText(other)); }, other},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        // Made anew for each row, since the row before deleted it.
        ASSERT_TRUE(QDir().mkpath(doomed));
        withDialog(0, [&](QDialog& dialog) {
            auto* folders = dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"));
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("CmdOk2"));
            auto* note = dialog.findChild<QLabel*>(QStringLiteral("GoneNote"));
            settle();
            ASSERT_NE(note, nullptr);
            EXPECT_FALSE(note->isVisible());
            ASSERT_TRUE(folders->setPath(FileName::fromText(doomed)));
            ASSERT_TRUE(QDir(doomed).removeRecursively());
            QTest::mouseClick(ok, Qt::LeftButton);
            settle();
            ASSERT_TRUE(dialog.isVisible());
            EXPECT_TRUE(note->isVisible());
            EXPECT_EQ(note->text(), QStringLiteral("このフォルダはもうありません"));
            // The list has moved up to dest by itself. The second OK must still refuse dest unless
            // the user opens it, which is what the first two rows tell apart.
            EXPECT_EQ(folders->path(), FileName::fromText(QDir::cleanPath(dest)));
            // The described comment stays as it is.
            settle();
            EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Comment"))->text(),
                      QStringLiteral("ﾀﾞﾌﾞﾙｸﾘｯｸにより開いているﾌｫﾙﾀﾞが対象となります"));

            settle();
            // Fails when the user's step could not be carried out, for instance when no line for
            // the parent was found.
            ASSERT_TRUE(c.act(*folders));
            QTest::mouseClick(ok, Qt::LeftButton);
            settle();
            if (c.taken.isEmpty()) {
                settle();
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_TRUE(note->isVisible());
                choose(dialog, {}, "CmdCancel2");
            } else {
                settle();
                // The second OK has closed the dialog itself, so this branch needs no Cancel.
                EXPECT_FALSE(dialog.isVisible());
            }
        });
        settle();
        // With nothing taken, the slot must be empty after both clicks on OK and the Cancel.
        EXPECT_EQ(window->session().destinations().hasFolder(0), !c.taken.isEmpty());
        if (!c.taken.isEmpty()) {
            settle();
            EXPECT_EQ(window->session().destinations().folder(0),
                      FileName::fromText(QDir::cleanPath(c.taken)));
        }
    }
}

}  // namespace
}  // namespace zubrik
