// SPDX-License-Identifier: MIT
// The large view shows what the window shows beside its picture: the facts, exposure first,
// the five keys with their slot folders, the picture's marks, and what the queue is doing.
#include <QBuffer>
#include <QLabel>

#include "tests/support/burst_frames.h"
#include "tests/support/exif_bytes.h"
#include "tests/support/gate.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"
#include "ui/large_view/large_view.h"

namespace zubrik {
namespace {

QByteArray jpegOf(QColor colour) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return jpeg;
}

// f0.jpg, a camera's photo with its exposure, then f1.jpg and f2.jpg without EXIF; slot 1 at
// the target.
class LargeViewAidsTest : public SortingWindowTest {
protected:
    void SetUp() override {
        SortingWindowTest::SetUp();
        test::CameraShot shot;
        shot.make = "Canon";
        shot.model = "Canon EOS R6";
        shot.exposureTime = std::pair<std::uint32_t, std::uint32_t>{1, 250};
        shot.fNumber = std::pair<std::uint32_t, std::uint32_t>{28, 10};
        shot.iso = 400;
        shot.focalLength = std::pair<std::uint32_t, std::uint32_t>{50, 1};
        test::writeFile(source + QStringLiteral("/f0.jpg"),
                        test::withExif(jpegOf(Qt::red), test::tiffBlock(shot)));
        test::writeFile(source + QStringLiteral("/f1.jpg"), jpegOf(Qt::green));
        test::writeFile(source + QStringLiteral("/f2.jpg"), jpegOf(Qt::blue));
    }
    void TearDown() override {
        gate.open();
        SortingWindowTest::TearDown();
    }

    // The window on f0.jpg, and the view open and active, as after the user opened it.
    void openViewOnFirst() {
        open();
        chooseSlotFolder(0, target);
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        files()->setSelected(0, true);
        window->filList_Click();
        settle();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->openLargeView();
        ASSERT_NE(view(), nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == view(); }, 5000));
        settle();
    }
    void press(Qt::Key key) {
        QTest::keyClick(view(), key);
        settle();
    }

    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    LargeView* view() { return window->largeViewWindow(); }
    QLabel* inView(const char* name) {
        settle();
        auto* found = view()->findChild<QLabel*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString windowText(const char* name) { return find<QLabel>(QLatin1String(name))->text(); }
    QStringList keyLines() {
        QLabel* keys = inView("LargeViewKeys");
        return keys == nullptr ? QStringList() : keys->text().split(QLatin1Char('\n'));
    }

    test::Gate gate;
};

TEST_F(LargeViewAidsTest, ThePicturesFactsAreShownExposureFirstApartFromItsName) {
    openViewOnFirst();
    QLabel* facts = inView("LargeViewFacts");
    QLabel* name = inView("LargeViewStatus");
    ASSERT_NE(facts, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(facts->isVisible());
    EXPECT_EQ(facts->text(), windowText("factsLine"));
    EXPECT_TRUE(facts->text().startsWith(QStringLiteral("1/250 s・f/2.8・ISO 400・50 mm")))
        << facts->text().toStdString();
    EXPECT_EQ(name->text(), QStringLiteral("f0.jpg"));
    EXPECT_FALSE(facts->geometry().intersects(name->geometry()));
    EXPECT_TRUE(view()->rect().contains(facts->geometry()));

    // The next picture's own facts, without an exposure to show.
    press(Qt::Key_Down);
    ASSERT_EQ(view()->file(), FileName::fromText(source + QStringLiteral("/f1.jpg")));
    EXPECT_EQ(facts->text(), windowText("factsLine"));
    EXPECT_TRUE(facts->text().startsWith(QStringLiteral("300×200"))) << facts->text().toStdString();
    EXPECT_FALSE(facts->text().contains(QStringLiteral("ISO")));
}

TEST_F(LargeViewAidsTest, TheFiveKeysAreShownWithTheirSlotsFoldersAndThePicturesMarks) {
    openViewOnFirst();
    const QString none = QStringLiteral("—");
    EXPECT_EQ(keyLines(), (QStringList{QStringLiteral("1  target"), QStringLiteral("2  ") + none,
                                       QStringLiteral("3  ") + none, QStringLiteral("4  ") + none,
                                       QStringLiteral("5  ") + none}));
    // A slot given a folder while the view is open is named at once.
    const QString other = path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    window->session().destinations().setFolder(2, FileName::fromText(other));
    settle();
    EXPECT_EQ(keyLines().value(2), QStringLiteral("3  other"));

    struct Step {
        const char* what;
        Qt::Key key;
        const char* file;  // on screen after the key
        QStringList marked;
    };
    const QString sent = QStringLiteral("　✓済");
    const Step steps[] = {
        {"f0.jpg sent to slot 1, the view on to f1.jpg: not sent anywhere",
         Qt::Key_1,
         "f1.jpg",
         {QStringLiteral("1  target"), QStringLiteral("3  other")}},
        {"back on f0.jpg: marked as sent to slot 1",
         Qt::Key_Up,
         "f0.jpg",
         {QStringLiteral("1  target") + sent, QStringLiteral("3  other")}},
        {"f0.jpg to slot 3 as well",
         Qt::Key_3,
         "f1.jpg",
         {QStringLiteral("1  target"), QStringLiteral("3  other")}},
        {"back on f0.jpg: both marked",
         Qt::Key_Up,
         "f0.jpg",
         {QStringLiteral("1  target") + sent, QStringLiteral("3  other") + sent}},
        {"undone: the last mark goes",
         Qt::Key_unknown,
         "f0.jpg",
         {QStringLiteral("1  target") + sent, QStringLiteral("3  other")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.key == Qt::Key_unknown) {
            QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
            settle();
        } else {
            press(step.key);
        }
        ASSERT_EQ(view()->file(), FileName::fromText(source + QLatin1Char('/') + step.file));
        const QStringList lines = keyLines();
        EXPECT_EQ((QStringList{lines.value(0), lines.value(2)}), step.marked);
    }
    // Clear of the picture's name, of the last transfer's result and of the facts.
    QLabel* keys = inView("LargeViewKeys");
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->isVisible());
    EXPECT_TRUE(view()->rect().contains(keys->geometry()));
    for (const char* name : {"LargeViewStatus", "LargeViewLastTransfer", "LargeViewFacts"}) {
        QLabel* label = inView(name);
        if (label == nullptr || !label->isVisible()) continue;
        EXPECT_FALSE(keys->geometry().intersects(label->geometry())) << name;
    }

    // A long folder name keeps its key's line within the legend's third of the view, both of
    // its ends shown.
    const QString longName = QStringLiteral("始まり") + QStringLiteral("長い名前").repeated(15) +
                             QStringLiteral("終わり");
    const QString longFolder = path(longName);
    ASSERT_TRUE(QDir().mkpath(longFolder));
    window->session().destinations().setFolder(4, FileName::fromText(longFolder));
    settle();
    const QString shown = keyLines().value(4);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("5  始まり"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("終わり"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_LE(keys->width(), view()->width() / 3);
}

TEST_F(LargeViewAidsTest, TheSharpestFrameOfItsBurstIsStarredBesideItsMarks) {
    // A burst of three, its sharp frame in the middle.
    for (int i = 0; i < 3; ++i) {
        test::writeFile(source + QStringLiteral("/f%1.jpg").arg(i), test::burstFrame(i == 1, i));
    }
    openViewOnFirst();
    ASSERT_EQ(files()->sentMark(files()->fileNameAt(1)), QStringLiteral("★"));
    struct Step {
        Qt::Key key;
        const char* file;
        bool starred;
    };
    const Step steps[] = {{Qt::Key_unknown, "f0.jpg", false},
                          {Qt::Key_Down, "f1.jpg", true},
                          {Qt::Key_Down, "f2.jpg", false},
                          {Qt::Key_Up, "f1.jpg", true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.file);
        if (step.key != Qt::Key_unknown) press(step.key);
        ASSERT_EQ(view()->file(), FileName::fromText(source + QLatin1Char('/') + step.file));
        QLabel* star = view()->findChild<QLabel*>(QStringLiteral("LargeViewStar"));
        const bool shown = star != nullptr && star->isVisible();
        EXPECT_EQ(shown, step.starred);
        if (!shown) continue;
        EXPECT_TRUE(star->text().contains(QStringLiteral("★"))) << star->text().toStdString();
        // Beside the keys' marks, clear of them and of the view's own texts.
        QLabel* keys = inView("LargeViewKeys");
        ASSERT_NE(keys, nullptr);
        EXPECT_TRUE(view()->rect().contains(star->geometry()));
        for (const char* name :
             {"LargeViewKeys", "LargeViewStatus", "LargeViewLastTransfer", "LargeViewFacts"}) {
            QLabel* label = inView(name);
            if (label == nullptr || !label->isVisible()) continue;
            EXPECT_FALSE(star->geometry().intersects(label->geometry())) << name;
        }
        EXPECT_LT(std::abs(star->geometry().bottom() + 1 - keys->geometry().top()), 2);
    }
}

TEST_F(LargeViewAidsTest, WhatTheQueueIsDoingIsShownWhileItRuns) {
    openViewOnFirst();
    const FileName held = FileName::fromText(source + QStringLiteral("/f0.jpg"));
    platform.beforeOperation = [this, held](Operation operation, const FileName& at) {
        if (operation == Operation::SourceOpened && at == held) gate.pass();
    };
    QLabel* queue = inView("LargeViewQueue");
    ASSERT_NE(queue, nullptr);
    EXPECT_FALSE(queue->isVisible());
    QTest::keyClick(view(), Qt::Key_1);
    waitFor([this] { return gate.reached(); }, "the copy of f0.jpg");
    waitFor([queue] { return queue->isVisible(); }, "the queue shown in the view");
    EXPECT_TRUE(queue->text().startsWith(QStringLiteral("コピー中 1件")))
        << queue->text().toStdString();
    EXPECT_EQ(queue->text(), window->findChild<QLabel*>(QStringLiteral("queueLine"))->text());
    gate.open();
    settle();
    EXPECT_FALSE(queue->isVisible());
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/f0.jpg")));
}

}  // namespace
}  // namespace zubrik
