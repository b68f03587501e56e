// SPDX-License-Identifier: MIT
// The overwrite cue while the file a replace would put aside is still being looked at: the
// window goes on meanwhile, and the cue promises nothing about the trash until it is known.
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>

#include "tests/support/gate.h"
#include "tests/support/param_names.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

bool onGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// f00.jpg .. f02.jpg in the source; f01.jpg taken in slot 1's folder; overwrite on.
class ReplaceCueTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dataHome.isValid());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        ASSERT_TRUE(QDir().mkpath(dataHome.filePath(QStringLiteral("Trash"))));
        source = path(QStringLiteral("source"));
        target = path(QStringLiteral("target"));
        ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(target));
        for (int i = 0; i < 3; ++i) {
            writePicture(source + QStringLiteral("/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                         20 + i, 16, "JPEG");
        }
        test::writeFile(targetFile(), "old");
    }
    void TearDown() override {
        // A worker still held would keep the window from closing.
        gate.open();
        WindowTest::TearDown();
        qputenv("XDG_DATA_HOME", previousDataHome);
    }

    QString sourceFile() const { return source + QStringLiteral("/f01.jpg"); }
    QString targetFile() const { return target + QStringLiteral("/f01.jpg"); }
    // In one rename, so that the slot's folder is never seen without the name.
    void replaceTargetWithLinkToSource() const {
        const QString link = target + QStringLiteral("/.f01.link");
        test::makeSymlink(sourceFile(), link);
        ASSERT_EQ(std::rename(QFile::encodeName(link).constData(),
                              QFile::encodeName(targetFile()).constData()),
                  0);
    }

    // The window at f00.jpg (free in the slot), overwrite on. The cue of f01.jpg, the next
    // line, is looked at ahead once overwrite is on: held, that look waits on the worker.
    void openAtFirst(bool holdingTheLook = false) {
        open();
        chooseSlotFolder(0, target);
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        ASSERT_TRUE(filesListed());
        files = find<FileList>(QStringLiteral("filList"));
        cue = find<QLabel>(QStringLiteral("CopyCue(0)"));
        forecast = find<QLabel>(QStringLiteral("forecastLine"));
        auto* label2 = find<QWidget>(QStringLiteral("Label2"));
        if (holdingTheLook) holdTheLook();
        QTest::mouseClick(label2, Qt::LeftButton);
        // The keys are the window's shortcuts: they need it active, as after the dialog.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (holdingTheLook) {
            waitFor([this] { return gate.reached(); }, "the look ahead at f01.jpg held");
        } else {
            settle();
        }
        ASSERT_TRUE(window->session().overwrite());
        ASSERT_EQ(files->fileName(), FileName::fromText("f00.jpg"));
        ASSERT_FALSE(cue->isVisible());
    }

    // From now on the first look at a replace waits on the worker until the gate opens. A
    // look on the GUI thread is counted instead of held: it fails the test, never hangs it.
    void holdTheLook() {
        auto seen = std::make_shared<std::atomic<int>>(0);
        platform.beforeOperation = [this, seen](Operation operation, const FileName&) {
            if (operation != Operation::IsSameFile && operation != Operation::CanKeepInTrash) {
                return;
            }
            if (onGuiThread()) {
                ++lookedOnGuiThread;
            } else if (operation == Operation::IsSameFile && ++*seen == 1) {
                gate.pass();
            }
        };
    }

    // Down to f01.jpg while its look is held: the picture and the neutral cue come.
    void downWhileHeld() {
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Down);
        waitFor(
            [this] {
                return window->state().picLoaded &&
                       files->fileName() == FileName::fromText("f01.jpg") && cue->isVisible() &&
                       gate.reached();
            },
            "f01.jpg shown with its cue while the look is held");
        EXPECT_EQ(lookedOnGuiThread, 0);
        EXPECT_TRUE(cue->toolTip().contains(QStringLiteral("f01.jpg を上書きします")))
            << cue->toolTip().toStdString();
        // Neither "can be undone" nor "cannot": not known yet.
        EXPECT_FALSE(cue->toolTip().contains(QStringLiteral("元に戻せ")))
            << cue->toolTip().toStdString();
        EXPECT_FALSE(forecast->text().contains(QStringLiteral("元に戻せ")))
            << forecast->text().toStdString();
        EXPECT_FALSE(window->settled());
        heldColour = cue->palette().color(QPalette::Window);
    }

    QTemporaryDir dataHome;
    QByteArray previousDataHome;
    QString source;
    QString target;
    FileList* files = nullptr;
    QLabel* cue = nullptr;
    QLabel* forecast = nullptr;
    test::Gate gate;
    std::atomic<int> lookedOnGuiThread = 0;
    QColor heldColour;
};

enum class Look { Kept, NotKept, Hidden };

struct CueCase {
    const char* what = "";
    bool linkToSource = false;  // the slot's f01.jpg is the source picture through a link
    bool noRoomInTrash = false;
    // Expected, once the look is done:
    Look look = Look::Kept;
    const char* says = nullptr;  // in the cue's tooltip
};

std::ostream& operator<<(std::ostream& out, const CueCase& c) { return out << c.what; }

class ReplaceCueLookTest : public ReplaceCueTest, public ::testing::WithParamInterface<CueCase> {};

TEST_P(ReplaceCueLookTest, DownGoesOnWhileTheReplaceIsLookedAtAndTheCueFollowsTheAnswer) {
    const CueCase& c = GetParam();
    if (c.linkToSource) replaceTargetWithLinkToSource();
    if (c.noRoomInTrash) platform.failWith(Operation::CanKeepInTrash, ErrorNumber::DiskFull);
    openAtFirst(true);
    downWhileHeld();

    gate.open();
    settle();
    EXPECT_EQ(lookedOnGuiThread, 0);
    switch (c.look) {
        case Look::Kept:
            EXPECT_TRUE(cue->isVisible());
            // A replace is red either way; the promise is in the words.
            EXPECT_EQ(cue->palette().color(QPalette::Window), heldColour);
            break;
        case Look::NotKept:
            EXPECT_TRUE(cue->isVisible());
            EXPECT_NE(cue->palette().color(QPalette::Window), heldColour);
            break;
        case Look::Hidden:
            EXPECT_FALSE(cue->isVisible());
            EXPECT_TRUE(forecast->text().isEmpty()) << forecast->text().toStdString();
            break;
    }
    if (c.says != nullptr) {
        EXPECT_TRUE(cue->toolTip().contains(QString::fromUtf8(c.says)))
            << cue->toolTip().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceCueLookTest,
    ::testing::Values(
        CueCase{.what = "kept in the trash",
                .look = Look::Kept,
                .says = "元のファイルはごみ箱へ・元に戻せます"},
        CueCase{.what = "no room in the trash",
                .noRoomInTrash = true,
                .look = Look::NotKept,
                .says = "ごみ箱に入れる空き容量がないため元のファイルは残らず"},
        CueCase{.what = "the picture itself", .linkToSource = true, .look = Look::Hidden}));

// The next line's cue was looked at while f00.jpg was on screen: the key shows it whole at
// once, with no look of its own.
TEST_F(ReplaceCueTest, TheNextPicturesCueWasLookedAtAhead) {
    openAtFirst();
    const FileName looked = FileName::fromText(targetFile());
    ASSERT_EQ(platform.calls(Operation::IsSameFile, looked), 1);
    holdTheLook();
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Down);
    waitFor(
        [this] {
            return window->state().picLoaded &&
                   files->fileName() == FileName::fromText("f01.jpg") && cue->isVisible();
        },
        "f01.jpg shown with its cue");
    EXPECT_TRUE(cue->toolTip().contains(QStringLiteral("元のファイルはごみ箱へ・元に戻せます")))
        << cue->toolTip().toStdString();
    EXPECT_FALSE(gate.reached());
    EXPECT_EQ(platform.calls(Operation::IsSameFile, looked), 1);
    EXPECT_EQ(lookedOnGuiThread, 0);
}

TEST_F(ReplaceCueTest, ATargetReplacedAfterTheAnswerIsLookedAtAgain) {
    openAtFirst();
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Down);
    settle();
    ASSERT_TRUE(cue->isVisible());
    ASSERT_TRUE(cue->toolTip().contains(QStringLiteral("元に戻せます")));
    const FileName looked = FileName::fromText(targetFile());
    ASSERT_EQ(platform.calls(Operation::IsSameFile, looked), 1);

    // Now the picture itself stands under the name there: nothing is replaced.
    replaceTargetWithLinkToSource();
    waitFor([this] { return !cue->isVisible(); }, "the cue gone once the slot is read again");
    settle();
    EXPECT_FALSE(cue->isVisible());
    EXPECT_GE(platform.calls(Operation::IsSameFile, looked), 2);
}

// The click does not wait for the cue: the transfer looks for itself, on its own worker.
TEST_F(ReplaceCueTest, AClickWhileTheCueIsLookedAtReplacesAndKeepsTheOldFile) {
    openAtFirst(true);
    downWhileHeld();

    QTest::keyClick(files, Qt::Key_1);
    waitFor([this] { return test::readFile(targetFile()) == test::readFile(sourceFile()); },
            "f01.jpg replaced in the slot");
    EXPECT_EQ(lookedOnGuiThread, 0);
    gate.open();
    settle();
    EXPECT_EQ(files->fileName(), FileName::fromText("f02.jpg"));
    const QStringList kept =
        QDir(dataHome.filePath(QStringLiteral("Trash/files"))).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
    EXPECT_EQ(test::readFile(dataHome.filePath(QStringLiteral("Trash/files/")) + kept.first()),
              QByteArray("old"));
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u' ').toStdString();
}

struct PromiseCase {
    const char* what = "";
    bool move = false;
    bool cueSaysLost = false;  // the cue said the trash cannot keep the old file
    // Expected:
    bool replaced = false;
    const char* message = nullptr;  // the one message box, if any
};

std::ostream& operator<<(std::ostream& out, const PromiseCase& c) { return out << c.what; }

class TrashPromiseTest : public ReplaceCueTest,
                         public ::testing::WithParamInterface<PromiseCase> {};

// The trash cannot take the old file by the time the key comes (the card filled since): what
// the cue said of the old file is what happens to it.
TEST_P(TrashPromiseTest, TheOldFileFaresAsTheCueSaid) {
    const PromiseCase& c = GetParam();
    if (c.cueSaysLost) platform.failWith(Operation::CanKeepInTrash, ErrorNumber::DiskFull);
    openAtFirst();
    if (c.move) QTest::mouseClick(find<QWidget>(QStringLiteral("Label1")), Qt::LeftButton);
    window->activateWindow();
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Down);
    settle();
    ASSERT_TRUE(cue->isVisible());
    ASSERT_TRUE(cue->toolTip().contains(c.cueSaysLost ? QStringLiteral("元のファイルは残らず")
                                                      : QStringLiteral("元のファイルはごみ箱へ")))
        << cue->toolTip().toStdString();
    const QByteArray picture = test::readFile(sourceFile());
    platform.failWith(Operation::KeepInTrash, ErrorNumber::DiskFull);

    QTest::keyClick(files, Qt::Key_1);
    settle();
    EXPECT_EQ(test::readFile(targetFile()), c.replaced ? picture : QByteArray("old"));
    EXPECT_EQ(QFileInfo::exists(sourceFile()), !(c.replaced && c.move));
    if (QFileInfo::exists(sourceFile())) {
        EXPECT_EQ(test::readFile(sourceFile()), picture);
    }
    EXPECT_TRUE(test::leftoverTemporaries(target).isEmpty());
    EXPECT_TRUE(QDir(dataHome.filePath(QStringLiteral("Trash/files"))).isEmpty());
    EXPECT_EQ(platform.messages,
              c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    const QString status = find<QLabel>(QStringLiteral("statusLine"))->text();
    if (c.message) {
        EXPECT_TRUE(status.endsWith(QString::fromUtf8(c.message))) << status.toStdString();
        // The moved line came back: the picture can be sent again once the card has room.
        EXPECT_GE(files->lineOf(FileName::fromText("f01.jpg")), 0);
    } else {
        EXPECT_TRUE(status.contains(QStringLiteral("元のファイルをごみ箱に入れられませんでした")))
            << status.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrashPromiseTest,
    ::testing::Values(
        PromiseCase{
            .what = "copy told kept",
            .message = "コピーに失敗しました（元のファイルをごみ箱に残せないため上書きを中止"
                       "しました）"},
        PromiseCase{.what = "move told kept",
                    .move = true,
                    .message = "移動に失敗しました（元のファイルをごみ箱に残せないため上書きを中止"
                               "しました）"},
        PromiseCase{.what = "copy told lost", .cueSaysLost = true, .replaced = true},
        PromiseCase{.what = "move told lost", .move = true, .cueSaysLost = true, .replaced = true}),
    [](const auto& param) { return test::paramName(param.param.what); });

}  // namespace
}  // namespace zubrik
