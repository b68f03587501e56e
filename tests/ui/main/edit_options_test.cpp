// SPDX-License-Identifier: MIT
// The edit menu's options for a clashing name, through the window: numbering after the whole
// name, on local folders and on memory cards, and nothing sent where the same content is there.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

#include "tests/support/test_files.h"
#include "tests/support/volume_mounts.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::MountedVolume;
using test::readFile;
using test::VolumeKind;

class EditOptionsTest : public SortingWindowTest {
protected:
    QAction* option(const char* name) { return find<QAction>(QLatin1String(name)); }
    // Opens the window with slot 0 on the folder, the options switched through the menu, and
    // the source folder listed.
    void openWith(const QString& slotFolder, bool move, bool numberAfterName) {
        open();
        chooseSlotFolder(0, slotFolder);
        if (move) clickLabel("Label1");
        if (numberAfterName) {
            QAction* action = option("M_Edit_NumberAfterName");
            ASSERT_NE(action, nullptr);
            action->trigger();
        }
        settle();
        ASSERT_TRUE(window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                        ->setPath(FileName::fromText(source)));
        ASSERT_TRUE(filesListed());
    }
    void clickLabel(const char* name) {
        QTest::mouseClick(find<QWidget>(QLatin1String(name)), Qt::LeftButton);
        settle();
    }
    void transfer() {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
        settle();
    }
    // What slot 0's cue says the click will name the picture, there.
    QString cueName(const QString& sourceName) {
        settle();
        return window->session()
            .forecast(FileName::fromText(source), FileName::fromText(sourceName))[0]
            .targetName.shown();
    }
    QString cueTip() { return find<QLabel>(QStringLiteral("CopyCue(0)"))->toolTip(); }
    static QStringList contents(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
};

TEST_F(EditOptionsTest, TheNumberingOptionStandsInTheEditMenuOffAtStart) {
    open();
    QAction* action = option("M_Edit_NumberAfterName");
    ASSERT_NE(action, nullptr);
    settle();
    EXPECT_EQ(action->text(), QStringLiteral("カメラの番号と重ならない採番(&N)"));
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(window->session().numbersAfterName());
    const QMenu* edit = find<QMenu>(QStringLiteral("M_Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->actions().contains(action));
}

// The picture's clash numbered as the cue said, the files already there untouched.
TEST_F(EditOptionsTest, AClashIsNumberedAfterTheWholeNameAsTheCueSaid) {
    struct Case {
        const char* what;
        QString name;
        QStringList there;  // in the slot's folder before the click
        bool move;
        bool numberAfterName;
        std::optional<QString> arrives;  // nullopt: the copy fails and says so
    };
    const QString longName = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg");  // 255 bytes
    const std::vector<Case> cases{
        {"the camera's next frames are there",
         QStringLiteral("IMG_0001.JPG"),
         {QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"),
          QStringLiteral("IMG_0003.JPG"), QStringLiteral("IMG_0004.JPG")},
         false,
         true,
         QStringLiteral("IMG_0001-1.JPG")},
        {"off, the frame's number is counted on",
         QStringLiteral("IMG_0001.JPG"),
         {QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG")},
         false,
         false,
         QStringLiteral("IMG_0003.JPG")},
        {"moved, the next suffix",
         QStringLiteral("IMG_0001.JPG"),
         {QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0001-1.JPG")},
         true,
         true,
         QStringLiteral("IMG_0001-2.JPG")},
        {"a copy copied again",
         QStringLiteral("IMG_0001-1.JPG"),
         {QStringLiteral("IMG_0001-1.JPG"), QStringLiteral("IMG_0001-2.JPG")},
         false,
         true,
         QStringLiteral("IMG_0001-1-1.JPG")},
        {"dots in the name",
         QStringLiteral("my.photo.jpg"),
         {QStringLiteral("my.photo.jpg")},
         true,
         true,
         QStringLiteral("my.photo-1.jpg")},
        {"a Japanese name",
         QStringLiteral("写真0012.jpg"),
         {QStringLiteral("写真0012.jpg")},
         false,
         true,
         QStringLiteral("写真0012-1.jpg")},
        {"no room for the suffix in a name", longName, {longName}, false, true, std::nullopt},
        {"no room for the suffix, moved", longName, {longName}, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        platform.messages.clear();
        ASSERT_TRUE(QDir(source).removeRecursively() && QDir().mkpath(source));
        ASSERT_TRUE(QDir(target).removeRecursively() && QDir().mkpath(target));
        writePicture(source + QLatin1Char('/') + c.name, 30, 20, "JPEG");
        const QByteArray bytes = readFile(source + QLatin1Char('/') + c.name);
        for (const QString& name : c.there) {
            test::writeFile(target + QLatin1Char('/') + name, name.toUtf8());
        }

        openWith(target, c.move, c.numberAfterName);
        ASSERT_EQ(window->findChild<FileList*>(QStringLiteral("filList"))->fileName(),
                  FileName::fromText(c.name));
        if (c.arrives) {
            EXPECT_EQ(cueName(c.name), *c.arrives);
            EXPECT_TRUE(cueTip().contains(*c.arrives)) << cueTip().toStdString();
        }

        transfer();

        QStringList expected = c.there;
        if (c.arrives) expected << *c.arrives;
        expected.sort();
        EXPECT_EQ(contents(target), expected);
        for (const QString& name : c.there) {
            EXPECT_EQ(readFile(target + QLatin1Char('/') + name), name.toUtf8())
                << name.toStdString();
        }
        if (c.arrives) {
            EXPECT_EQ(readFile(target + QLatin1Char('/') + *c.arrives), bytes);
            EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u'|').toStdString();
        } else {
            ASSERT_EQ(platform.messages.size(), 1);
            EXPECT_TRUE(
                platform.messages[0].startsWith(c.move ? QStringLiteral("移動に失敗しました")
                                                       : QStringLiteral("コピーに失敗しました")))
                << platform.messages[0].toStdString();
        }
        // A move that arrived took its source; every other case keeps it whole.
        EXPECT_EQ(QFile::exists(source + QLatin1Char('/') + c.name), !(c.move && c.arrives));
        if (!(c.move && c.arrives)) {
            EXPECT_EQ(readFile(source + QLatin1Char('/') + c.name), bytes);
        }
    }
}

// The option switched off again numbers as described, and the cue follows each switch at once.
TEST_F(EditOptionsTest, TheCueFollowsTheOptionBothWays) {
    writePicture(source + QStringLiteral("/IMG_0001.JPG"), 30, 20, "JPEG");
    test::writeFile(target + QStringLiteral("/IMG_0001.JPG"), "frame 1");
    openWith(target, false, false);
    QAction* action = option("M_Edit_NumberAfterName");
    ASSERT_NE(action, nullptr);
    const QString name = QStringLiteral("IMG_0001.JPG");

    EXPECT_EQ(cueName(name), QStringLiteral("IMG_0002.JPG"));
    action->trigger();
    EXPECT_EQ(cueName(name), QStringLiteral("IMG_0001-1.JPG"));
    EXPECT_TRUE(cueTip().contains(QStringLiteral("IMG_0001-1.JPG"))) << cueTip().toStdString();
    action->trigger();
    EXPECT_EQ(cueName(name), QStringLiteral("IMG_0002.JPG"));
    EXPECT_TRUE(cueTip().contains(QStringLiteral("IMG_0002.JPG"))) << cueTip().toStdString();

    transfer();
    EXPECT_EQ(contents(target),
              (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG")}));
}

// As many numbers as the described numbering has: the last one is taken, then the numbers
// have run out, which is said before anything is touched and ends the program.
TEST_F(EditOptionsTest, TheSuffixRunsOutAfterAsManyNumbersAsTheDescribedNumbering) {
    writePicture(source + QStringLiteral("/photo.jpg"), 30, 20, "JPEG");
    const QByteArray bytes = readFile(source + QStringLiteral("/photo.jpg"));
    test::writeFile(target + QStringLiteral("/photo.jpg"), "taken");
    for (int n = 1; n <= 9990; ++n) {
        QFile made(target + QStringLiteral("/photo-%1.jpg").arg(n));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    openWith(target, false, true);

    EXPECT_EQ(cueName(QStringLiteral("photo.jpg")), QStringLiteral("photo-9991.jpg"));
    transfer();
    EXPECT_EQ(readFile(target + QStringLiteral("/photo-9991.jpg")), bytes);
    EXPECT_TRUE(platform.messages.isEmpty());

    // Copy mode on the last line stays on the picture: the same name once more.
    transfer();
    EXPECT_EQ(platform.messages, QStringList{QStringLiteral("自動採番の連番超過です")});
    EXPECT_EQ(platform.endCalls, 1);
    EXPECT_EQ(contents(target).size(), 9992);
    EXPECT_EQ(readFile(target + QStringLiteral("/photo.jpg")), QByteArray("taken"));
    EXPECT_EQ(readFile(source + QStringLiteral("/photo.jpg")), bytes);
}

TEST_F(EditOptionsTest, TheSameContentOptionStandsInTheEditMenuOffAtStart) {
    open();
    QAction* action = option("M_Edit_SkipSameContent");
    ASSERT_NE(action, nullptr);
    settle();
    EXPECT_EQ(action->text(), QStringLiteral("同じ内容なら送らない(&S)"));
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(window->session().skipSameContent());
    EXPECT_TRUE(find<QMenu>(QStringLiteral("M_Edit"))->actions().contains(action));
}

// The cue says what the click does: nothing is sent where the slot holds the picture's very
// bytes under its name, the source staying in move mode too; other bytes are sent as ever, and
// so is a file whose bytes changed after the cue had looked (the click compares once more).
TEST_F(EditOptionsTest, NothingIsSentWhereTheSameContentIsThere) {
    struct Case {
        const char* what;
        bool move;
        bool overwrite;
        bool skip;
        bool sameBytes;                  // the slot's IMG_0001.JPG holds the picture's bytes
        bool changedAfterCue;            // ... until just before the click compares them
        std::optional<QString> arrives;  // nullopt: nothing is sent
    };
    const QString name = QStringLiteral("IMG_0001.JPG");
    const QString numbered = QStringLiteral("IMG_0002.JPG");
    const std::vector<Case> cases{
        {"copy onto the same bytes", false, false, true, true, false, std::nullopt},
        {"move onto the same bytes", true, false, true, true, false, std::nullopt},
        {"overwrite of the same bytes", false, true, true, true, false, std::nullopt},
        {"copy onto other bytes", false, false, true, false, false, numbered},
        {"move onto other bytes", true, false, true, false, false, numbered},
        {"copy onto bytes changed after the cue", false, false, true, true, true, numbered},
        {"move onto bytes changed after the cue", true, false, true, true, true, numbered},
        {"off, the same bytes are numbered", false, false, false, true, false, numbered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        platform.messages.clear();
        ASSERT_TRUE(QDir(source).removeRecursively() && QDir().mkpath(source));
        ASSERT_TRUE(QDir(target).removeRecursively() && QDir().mkpath(target));
        const QString sourceFile = source + QLatin1Char('/') + name;
        const QString underName = target + QLatin1Char('/') + name;
        writePicture(sourceFile, 30, 20, "JPEG");
        const QByteArray bytes = readFile(sourceFile);
        QByteArray other = bytes;
        other[other.size() - 3] = static_cast<char>(~other[other.size() - 3]);
        test::writeFile(underName, c.sameBytes ? bytes : other);

        openWith(target, c.move, false);
        if (c.overwrite) clickLabel("Label2");
        if (c.skip) option("M_Edit_SkipSameContent")->trigger();
        settle();
        const SlotForecast cue =
            window->session().forecast(FileName::fromText(source), FileName::fromText(name))[0];
        const bool cueSaysNotSent = c.skip && c.sameBytes;
        EXPECT_EQ(cue.sameContent, c.sameBytes);
        EXPECT_EQ(cue.notSent, cueSaysNotSent);
        EXPECT_EQ(cueTip().contains(QStringLiteral("同じ内容の IMG_0001.JPG があるため送りません")),
                  cueSaysNotSent)
            << cueTip().toStdString();

        QThread* const gui = QThread::currentThread();
        std::atomic<bool> changed = false;
        if (c.changedAfterCue) {
            // The first look at the slot's file off the window's thread is the click's own.
            platform.beforeOperation = [&](Operation operation, const FileName& path) {
                if (operation == Operation::Identify && QThread::currentThread() != gui &&
                    path == FileName::fromText(underName) && !changed.exchange(true)) {
                    test::writeFile(underName, other);
                }
            };
        }
        transfer();
        platform.beforeOperation = nullptr;
        EXPECT_EQ(changed.load(), c.changedAfterCue);

        const QByteArray thereNow = c.sameBytes && !c.changedAfterCue ? bytes : other;
        auto* files = window->findChild<FileList*>(QStringLiteral("filList"));
        if (c.arrives) {
            EXPECT_EQ(contents(target), (QStringList{name, *c.arrives}));
            EXPECT_EQ(readFile(target + QLatin1Char('/') + *c.arrives), bytes);
            EXPECT_EQ(QFile::exists(sourceFile), !c.move);
        } else {
            EXPECT_EQ(contents(target), QStringList{name});
            EXPECT_EQ(readFile(sourceFile), bytes);
            EXPECT_GE(files->lineOf(FileName::fromText(name)), 0);
            const QString said = find<QLabel>(QStringLiteral("statusLine"))->toolTip();
            EXPECT_TRUE(
                said.contains(QStringLiteral("同じ内容の IMG_0001.JPG があるため送りませんでした")))
                << said.toStdString();
            EXPECT_EQ(said.contains(QStringLiteral("元のファイルはそのままです")), c.move)
                << said.toStdString();
        }
        EXPECT_EQ(readFile(underName), thereNow);
        EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u'|').toStdString();
    }
}

// A card takes "img_0001.jpg" for "IMG_0001.JPG": a suffixed name the card holds in other
// letter case is taken too, in the cue and in the copy.
class CardNumberingTest : public EditOptionsTest, public testing::WithParamInterface<VolumeKind> {
protected:
    void SetUp() override {
        EditOptionsTest::SetUp();
        card = std::make_unique<MountedVolume>(GetParam());
        if (!card->isMounted()) GTEST_SKIP() << card->skipReason().toStdString();
    }
    void TearDown() override {
        window.reset();
        card.reset();
        EditOptionsTest::TearDown();
    }
    std::unique_ptr<MountedVolume> card;
};

TEST_P(CardNumberingTest, ASuffixedNameInOtherLetterCaseIsTaken) {
    writePicture(source + QStringLiteral("/IMG_0001.JPG"), 30, 20, "JPEG");
    const QByteArray bytes = readFile(source + QStringLiteral("/IMG_0001.JPG"));
    test::writeFile(card->filePath(QStringLiteral("img_0001.jpg")), "frame 1");
    test::writeFile(card->filePath(QStringLiteral("img_0001-1.jpg")), "its copy");
    openWith(card->path(), false, true);

    EXPECT_EQ(cueName(QStringLiteral("IMG_0001.JPG")), QStringLiteral("IMG_0001-2.JPG"));
    transfer();

    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u'|').toStdString();
    EXPECT_EQ(readFile(card->filePath(QStringLiteral("img_0001.jpg"))), QByteArray("frame 1"));
    EXPECT_EQ(readFile(card->filePath(QStringLiteral("img_0001-1.jpg"))), QByteArray("its copy"));
    EXPECT_EQ(readFile(card->filePath(QStringLiteral("IMG_0001-2.JPG"))), bytes);
    EXPECT_EQ(contents(card->path()).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cards, CardNumberingTest,
                         testing::Values(VolumeKind::Fat32Fuse, VolumeKind::ExfatFuse),
                         [](const testing::TestParamInfo<VolumeKind>& row) {
                             return std::string(MountedVolume::kindName(row.param));
                         });

}  // namespace
}  // namespace zubrik
