// SPDX-License-Identifier: MIT
// The slots' folders saved to a file and opened again, through the window's File menu seams.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"

namespace zubrik {
namespace {

class SlotSetsTest : public SortingWindowTest {
protected:
    QString status() { return find<QLabel>(QStringLiteral("statusLine"))->text(); }

    FileName makeFolderIn(const QByteArray& name) {
        FileName folder = test::pathIn(root).joined(FileName::fromBytes(name));
        EXPECT_TRUE(test::makeFolder(folder));
        return folder;
    }

    FileName setFile() const { return test::pathIn(root, QStringLiteral("day.zubrik-slots")); }

    // Each slot as the window shows it: both boxes' texts, and whether they are upright.
    struct Shown {
        QString path;
        QString name;
        bool upright = false;
        bool bold = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    Shown shown(int slot) {
        settle();
        const QLineEdit* path = window->sendFname(slot);
        const QLineEdit* name = window->folderName(slot);
        return {path->text(), name->text(), !path->font().italic() && !name->font().italic(),
                name->font().bold()};
    }

    static Shown empty() {
        return {QStringLiteral("select none"), QStringLiteral("FolderName"), false, false};
    }

    static Shown chosen(const FileName& folder) {
        return {folder.shown(), folder.lastPart().shown(), true, true};
    }
};

TEST_F(SlotSetsTest, TheFileMenuOffersThemAndNothingIsReadOrWrittenUnasked) {
    Form1& form = open();
    auto* file = form.findChild<QMenu*>(QStringLiteral("M_F"));
    ASSERT_NE(file, nullptr);
    QStringList captions;
    for (const QAction* action : file->actions()) {
        if (!action->isSeparator()) captions << action->text();
    }
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("スロットの組を開く..."),
                           QStringLiteral("スロットの組を保存..."), QStringLiteral("終了(&X)")}));
    chooseSlotFolder(0, target);
    settle();
    window.reset();
    EXPECT_EQ(platform.calls(Operation::ReadWholeFile), 0);
    EXPECT_EQ(platform.calls(Operation::WriteWholeFile), 0);
}

TEST_F(SlotSetsTest, ASavedSetOpensInTheNextRunAsTheFolderDialogWouldHaveSetIt) {
    open();
    const FileName odd = makeFolderIn("\x8E\xCA\x90^");  // Shift-JIS
    const FileName lines = makeFolderIn("two\nlines");
    chooseSlotFolder(0, target);
    window->session().destinations().setFolder(2, odd);
    window->session().destinations().setFolder(4, lines);
    window->saveSlotSet(setFile());
    settle();
    EXPECT_EQ(status(), QStringLiteral("スロットの組を保存しました: day.zubrik-slots"));
    window.reset();

    // The next run starts empty, and the set opens only when asked.
    open();
    for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(shown(slot), empty()) << slot;
    window->openSlotSet(setFile());
    settle();
    EXPECT_EQ(status(), QStringLiteral("スロットの組を開きました: day.zubrik-slots"));
    const Destinations& destinations = window->session().destinations();
    EXPECT_EQ(destinations.folder(0), FileName::fromText(target));
    EXPECT_EQ(destinations.folder(2), odd);
    EXPECT_EQ(destinations.folder(4), lines);
    EXPECT_FALSE(destinations.hasFolder(1));
    EXPECT_FALSE(destinations.hasFolder(3));
    EXPECT_EQ(shown(0), chosen(FileName::fromText(target)));
    EXPECT_EQ(shown(1), empty());
    EXPECT_EQ(shown(2), chosen(odd));
    EXPECT_EQ(shown(3), empty());
    EXPECT_EQ(shown(4), chosen(lines));

    // The slots it set take pictures.
    writePicture(source + QStringLiteral("/a.jpg"), 8, 8, "JPEG");
    ASSERT_TRUE(window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                    ->setPath(FileName::fromText(source)));
    ASSERT_TRUE(filesListed());
    QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(2)")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(test::exists(odd.joined(FileName::fromText(QStringLiteral("a.jpg")))));
}

// Opening sets every slot: a folder of the set that is gone, or a slot the set leaves empty,
// leaves the slot without a folder, so no key sends a picture where the set does not say.
TEST_F(SlotSetsTest, AFolderGoneOrASlotLeftEmptyInTheSetEmptiesTheSlotAndTheLineSaysWhich) {
    open();
    const FileName kept = makeFolderIn("kept");
    const FileName doomed = makeFolderIn("doomed");
    window->session().destinations().setFolder(0, kept);
    window->session().destinations().setFolder(1, doomed);
    window->saveSlotSet(setFile());
    settle();
    ASSERT_TRUE(QDir(doomed.shown()).removeRecursively());
    const FileName before = FileName::fromText(target);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        window->session().destinations().setFolder(slot, before);
    }

    window->openSlotSet(setFile());
    settle();
    EXPECT_EQ(status(), QStringLiteral("スロットの組を開きました: day.zubrik-slots"
                                       "（コピー先(2)はフォルダがありません。空にしました）"));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("statusLine"))->toolTip().contains(doomed.shown()));
    EXPECT_EQ(shown(0), chosen(kept));
    for (int slot = 1; slot < kSlotCount; ++slot) EXPECT_EQ(shown(slot), empty()) << slot;
    EXPECT_FALSE(window->session().destinations().hasFolder(1));

    // A key on an emptied slot sends nothing, as on a slot that never had a folder.
    writePicture(source + QStringLiteral("/a.jpg"), 8, 8, "JPEG");
    ASSERT_TRUE(window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                    ->setPath(FileName::fromText(source)));
    ASSERT_TRUE(filesListed());
    QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(1)")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_FALSE(test::exists(doomed));
    EXPECT_TRUE(platform.messages.isEmpty());
}

struct Unopened {
    const char* what;
    QByteArray content;  // empty: no file
    QString line;
};

void PrintTo(const Unopened& c, std::ostream* out) { *out << c.what; }

class UnopenedSetTest : public SlotSetsTest, public testing::WithParamInterface<Unopened> {};

TEST_P(UnopenedSetTest, ASetThatCannotBeOpenedLeavesEverySlotAsItWas) {
    const Unopened& c = GetParam();
    open();
    chooseSlotFolder(3, target);
    if (!c.content.isEmpty()) test::writeFile(setFile(), c.content);
    window->openSlotSet(setFile());
    settle();
    EXPECT_EQ(status(), c.line);
    EXPECT_EQ(shown(3), chosen(FileName::fromText(target)));
    for (int slot : {0, 1, 2, 4}) EXPECT_EQ(shown(slot), empty()) << slot;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnopenedSetTest,
    testing::Values(
        Unopened{"NoFile",
                 {},
                 QStringLiteral("スロットの組を開けませんでした（ファイルが見つかりません）")},
        Unopened{"NotASlotSet", "hello\n", QStringLiteral("スロットの組のファイルではありません")},
        Unopened{"NewerVersion", "zubrik-slots 9\n",
                 QStringLiteral("新しい版で保存されたスロットの組のため開けません")},
        Unopened{"Damaged", "zubrik-slots 1\n1 /a\n2 /b%Z1\n3\n4\n5\n",
                 QStringLiteral("スロットの組のファイルが壊れています（3行目）")}),
    [](const testing::TestParamInfo<Unopened>& row) { return std::string(row.param.what); });

TEST_F(SlotSetsTest, ASaveThatFailsSaysWhyAndLeavesTheFileThatWasThere) {
    open();
    chooseSlotFolder(0, target);
    window->saveSlotSet(setFile());
    settle();
    const QByteArray before = test::readFile(setFile());
    chooseSlotFolder(1, source);
    platform.failWith(Operation::WriteWholeFile, ErrorNumber::DiskFull);
    window->saveSlotSet(setFile());
    settle();
    EXPECT_EQ(
        status(),
        QStringLiteral("スロットの組を保存できませんでした（ディスクの空き容量が足りません）"));
    EXPECT_EQ(test::readFile(setFile()), before);
}

}  // namespace
}  // namespace zubrik
