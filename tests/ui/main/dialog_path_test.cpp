// SPDX-License-Identifier: MIT
// The folder dialog's path field and its new folder button, through the dialog.
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/directory_list.h"

namespace zubrik {
namespace {

class DialogPathTest : public WindowTest {
protected:
    static DirectoryList* folders(QDialog& dialog) {
        return dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"));
    }
    static QLabel* note(QDialog& dialog) {
        return dialog.findChild<QLabel*>(QStringLiteral("Note2"));
    }
    // What the dialog says now; empty when it says nothing.
    static QString said(QDialog& dialog) {
        return note(dialog)->isVisible() ? note(dialog)->text() : QString();
    }

    // Types or pastes the path into the field, as the user would, and presses Enter there.
    void typePath(QDialog& dialog, const QString& text) {
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("txtPath2"));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->clear();
        // Typed key by key where the test's keyboard has the keys, else pasted.
        bool ascii = true;
        for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(field, text);
        } else {
            field->insert(text);
        }
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    // Clicks 新しいﾌｫﾙﾀﾞ and types the name into the small input that asks for it (or cancels
    // it, for a null name).
    void newFolder(QDialog& dialog, const QString& name) {
        bool asked = false;
        QTimer::singleShot(0, [&] {
            auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(input, nullptr);
            asked = true;
            if (name.isNull()) {
                input->reject();
                return;
            }
            input->setTextValue(name);
            input->accept();
        });
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CmdNewFolder2")),
                          Qt::LeftButton);
        EXPECT_TRUE(asked);
        settle();
    }

    FileName folderIn(const QString& name) const { return test::pathIn(root, name); }
};

TEST_F(DialogPathTest, TheAddedControlsLieBesideTheDescribedOnesAndTakeNoFocusFirst) {
    open();
    withDialog(0, [&](QDialog& dialog) {
        settle();
        const QRect client(0, 0, 312, 237);
        QList<QRect> described;
        for (const char* name : {"DrvList2", "dirList2", "CmdOk2", "CmdCancel2", "Comment"}) {
            described << dialog.findChild<QWidget*>(QLatin1String(name))->geometry();
        }
        for (const char* name : {"txtPath2", "CmdNewFolder2", "Note2", "GoneNote"}) {
            SCOPED_TRACE(name);
            auto* added = dialog.findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(added, nullptr);
            EXPECT_TRUE(client.contains(added->geometry()));
            for (const QRect& place : described) EXPECT_FALSE(place.intersects(added->geometry()));
        }
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("CmdNewFolder2"))->text(),
                  QStringLiteral("新しいﾌｫﾙﾀﾞ"));
        EXPECT_EQ(dialog.focusWidget()->objectName(), QStringLiteral("DrvList2"));
        EXPECT_FALSE(note(dialog)->isVisible());
        choose(dialog, {}, "CmdCancel2");
    });
}

struct TypedPath {
    const char* what;
    QString typed;   // "ROOT" stands for the test's folder
    QString opened;  // the folder open afterwards, relative to the root ("" the root itself)
    bool refused;    // the dialog says the path is no folder it can open
};

TEST_F(DialogPathTest, EnterInThePathFieldOpensTheFolderOrSaysWhyNotAndNeverPressesOk) {
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a/b"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("写真"))));
    test::writeFile(folderIn(QStringLiteral("a/file.jpg")), "x");
    const std::vector<TypedPath> cases{
        {"a folder by its full path", QStringLiteral("ROOT/a/b"), QStringLiteral("a/b"), false},
        {"with a trailing slash and spaces round it", QStringLiteral("  ROOT/写真/  "),
         QStringLiteral("写真"), false},
        {"from the open folder", QStringLiteral("b"), QStringLiteral("a/b"), false},
        {"up from the open folder", QStringLiteral(".."), QString(), false},
        {"a file", QStringLiteral("ROOT/a/file.jpg"), QStringLiteral("a"), true},
        {"nothing there", QStringLiteral("ROOT/a/gone"), QStringLiteral("a"), true},
    };
    open();
    for (const TypedPath& c : cases) {
        SCOPED_TRACE(c.what);
        withDialog(0, [&](QDialog& dialog) {
            settle();
            ASSERT_TRUE(folders(dialog)->setPath(folderIn(QStringLiteral("a"))));
            QString typed = c.typed;
            typed.replace(QStringLiteral("ROOT"), root.path());
            typePath(dialog, typed);
            EXPECT_TRUE(dialog.isVisible());
            const FileName expected = c.opened.isEmpty() ? test::pathIn(root) : folderIn(c.opened);
            EXPECT_EQ(folders(dialog)->path(),
                      FileName::fromText(QDir::cleanPath(expected.shown())));
            EXPECT_EQ(said(dialog),
                      c.refused ? QStringLiteral("このパスはフォルダとして開けません") : QString());
            // OK takes what is open.
            choose(dialog, {}, "CmdOk2");
        });
        settle();
        const FileName expected = c.opened.isEmpty() ? test::pathIn(root) : folderIn(c.opened);
        EXPECT_EQ(window->session().destinations().folder(0),
                  FileName::fromText(QDir::cleanPath(expected.shown())));
    }
}

TEST_F(DialogPathTest, TheNoteGoesOnceAPathOpens) {
    open();
    withDialog(1, [&](QDialog& dialog) {
        settle();
        typePath(dialog, root.filePath(QStringLiteral("gone")));
        EXPECT_EQ(said(dialog), QStringLiteral("このパスはフォルダとして開けません"));
        typePath(dialog, root.path());
        EXPECT_EQ(said(dialog), QString());
        choose(dialog, {}, "CmdCancel2");
    });
}

TEST_F(DialogPathTest, NewFolderMakesItInTheOpenOneAndOpensItForOk) {
    open();
    withDialog(2, [&](QDialog& dialog) {
        settle();
        newFolder(dialog, QStringLiteral("猫 2024"));
        EXPECT_EQ(said(dialog), QString());
        EXPECT_TRUE(test::isFolder(folderIn(QStringLiteral("猫 2024"))));
        EXPECT_EQ(folders(dialog)->path(), folderIn(QStringLiteral("猫 2024")));
        EXPECT_TRUE(dialog.isVisible());
        choose(dialog, {}, "CmdOk2");
    });
    settle();
    EXPECT_EQ(window->session().destinations().folder(2), folderIn(QStringLiteral("猫 2024")));
    EXPECT_EQ(window->folderName(2)->text(), QStringLiteral("猫 2024"));
}

struct RefusedName {
    const char* what;
    QString name;
    QString said;
};

TEST_F(DialogPathTest, ARefusedNameIsSaidAndMakesNothing) {
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("taken"))));
    test::writeFile(folderIn(QStringLiteral("a file")), "x");
    const std::vector<RefusedName> cases{
        {"empty", QStringLiteral(""), QStringLiteral("名前を入力してください")},
        {"a slash", QStringLiteral("a/b"), QStringLiteral("名前に / は使えません")},
        {"the slash alone", QStringLiteral("/"), QStringLiteral("名前に / は使えません")},
        {"dot", QStringLiteral("."), QStringLiteral("この名前は使えません")},
        {"dot dot", QStringLiteral(".."), QStringLiteral("この名前は使えません")},
        {"a NUL inside", QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
         QStringLiteral("この名前は使えません")},
        {"a folder's name", QStringLiteral("taken"),
         QStringLiteral("同じ名前のものが既にあります")},
        {"a file's name", QStringLiteral("a file"), QStringLiteral("同じ名前のものが既にあります")},
    };
    open();
    const QStringList before =
        QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const RefusedName& c : cases) {
        SCOPED_TRACE(c.what);
        withDialog(0, [&](QDialog& dialog) {
            settle();
            newFolder(dialog, c.name);
            EXPECT_EQ(said(dialog), c.said);
            EXPECT_EQ(folders(dialog)->path(), test::pathIn(root));
            EXPECT_TRUE(dialog.isVisible());
            choose(dialog, {}, "CmdCancel2");
        });
        EXPECT_EQ(
            QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            before);
    }
    EXPECT_FALSE(window->session().destinations().hasFolder(0));
}

TEST_F(DialogPathTest, AFolderThatCannotBeMadeOrACancelledNameMakesNothing) {
    open();
    withDialog(0, [&](QDialog& dialog) {
        settle();
        newFolder(dialog, QString());
        EXPECT_EQ(said(dialog), QString());
        platform.failWith(Operation::MakeFolder, ErrorNumber::PermissionDenied);
        newFolder(dialog, QStringLiteral("new"));
        EXPECT_EQ(said(dialog),
                  QStringLiteral("フォルダを作れません（書き込みが許可されていません）"));
        EXPECT_EQ(folders(dialog)->path(), test::pathIn(root));
        choose(dialog, {}, "CmdCancel2");
    });
    EXPECT_FALSE(test::exists(folderIn(QStringLiteral("new"))));
    EXPECT_EQ(platform.calls(Operation::MakeFolder), 1);
}

}  // namespace
}  // namespace zubrik
