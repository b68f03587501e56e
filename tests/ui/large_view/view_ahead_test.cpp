// SPDX-License-Identifier: MIT
// The large view's picture decoded ahead: shown at once when the file is the one decoded, and
// decoded again whenever it might not be.
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/view_pictures.h"
#include "ui/large_view/large_view.h"

namespace zubrik {
namespace {

// Drives a LargeView through decodeAhead and showFile, and judges it by two signs: the colour in
// the middle of the fitted picture, and how often the recording platform was asked to load the
// file. Each test starts with the red first file on screen and no decode running, while the blue
// next file waits on disk. Checking the colour before any event has run shows whether a held
// picture was used; checking the count after settle() shows whether a second decode followed.
constexpr QSize kView(600, 400);

class ViewAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        first = write(QStringLiteral("first.jpg"), QSize(1200, 800), qRgb(220, 30, 30));
        next = write(QStringLiteral("next.jpg"), QSize(1200, 800), qRgb(30, 30, 220));
        view.resize(kView);
        view.show();
        view.showFile(first);
        settle();
    }

    // A single flat colour lets one pixel tell which file is on screen. Writing a name again puts
    // new content under the same path, which the replaced case relies on.
    FileName write(const QString& name, QSize size, QRgb colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        FileName file = FileName::fromText(folder.filePath(name));
        test::writeFile(file, test::jpegOf(image));
        return file;
    }

    // A timeout here fails the test but only leaves this helper, as an ASSERT does in gtest; the
    // calling test runs on.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view.isDecoding(); }, 20000));
        QCoreApplication::processEvents();
    }

    // Without a picture this gives 0, which is black to near() and matches none of the colours
    // written here: even blue's red and green are 30 away.
    QRgb middle() const {
        const QImage& shown = view.fittedPicture();
        return shown.isNull() ? 0 : shown.pixel(shown.width() / 2, shown.height() / 2);
    }

    // JPEG does not give colours back exactly, so each channel may be off by up to 11. The colours
    // written here differ from each other by at least 170 in some channel.
    static bool near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
               std::abs(qBlue(a) - qBlue(b)) < 12;
    }

    QTemporaryDir folder;
    // Declared before the view, which is built on it, so that it is destroyed after the view.
    RecordingPlatform platform;
    LargeView view{platform};
    FileName first;
    FileName next;
};

TEST_F(ViewAheadTest, TheNextFileIsShownAtOnceOnlyWhileItIsTheFileDecoded) {
    // Done between the decode ahead and showing the file.
    enum class Meanwhile { Nothing, FileReplaced, ViewResized };
    struct Case {
        const char* what;
        Meanwhile meanwhile;
        bool withIdentity;
        // Also sets the number of further loads allowed: none when true, exactly one when false.
        bool shownAtOnce;
        QRgb colour;
        QSize natural;
        QSize fitted;
    };
    const QRgb blue = qRgb(30, 30, 220);
    const Case cases[] = {
        {"unchanged", Meanwhile::Nothing, true, true, blue, {1200, 800}, {600, 400}},
        {"the file replaced",
         Meanwhile::FileReplaced,
         true,
         false,
         qRgb(30, 200, 30),
         {900, 600},
         {600, 400}},
        // Decoded ahead again at the new size.
        {"the view resized", Meanwhile::ViewResized, true, true, blue, {1200, 800}, {300, 200}},
        {"no identity given", Meanwhile::Nothing, false, false, blue, {1200, 800}, {600, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The replaced case leaves a green 900 x 600 file under this name, so the blue one is
        // written back for every case.
        next = write(QStringLiteral("next.jpg"), QSize(1200, 800), blue);
        view.resize(kView);
        // Puts red back in the middle, so that blue found there later cannot be left over from the
        // case before.
        view.showFile(first);
        settle();
        view.decodeAhead(next);
        settle();
        if (c.meanwhile == Meanwhile::FileReplaced) {
            // 900 x 600 is fitted to 600 x 400 just as 1200 x 800 is, so only the colour and the
            // natural size tell the new file from the old.
            write(QStringLiteral("next.jpg"), QSize(900, 600), qRgb(30, 200, 30));
        } else if (c.meanwhile == Meanwhile::ViewResized) {
            view.resize(300, 200);
            settle();
        }
        // Counted after the resize has settled, so that the loads of the decode ahead, first or
        // repeated, are left out.
        const int decodes = platform.calls(Operation::LoadPicture, next);
        view.showFile(next, c.withIdentity ? platform.pictureIdentity(next) : FileIdentity());
        // No event has run: only a picture already there can be on screen.
        EXPECT_EQ(near(middle(), c.colour), c.shownAtOnce);
        settle();
        EXPECT_EQ(platform.calls(Operation::LoadPicture, next) - decodes, c.shownAtOnce ? 0 : 1);
        EXPECT_TRUE(near(middle(), c.colour)) << std::hex << middle();
        EXPECT_EQ(view.naturalSize(), c.natural);
        EXPECT_EQ(view.fittedPicture().size(), c.fitted);
    }
}

TEST_F(ViewAheadTest, AFileShownWhileItsDecodeAheadRunsWaitsForItRatherThanDecodingAgain) {
    // The decode ahead is held on its worker until the file has been asked to be shown.
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool release = false;
    // Other operations and other files pass straight through; only the load of the next file is
    // held.
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (operation != Operation::LoadPicture || !(path == next)) return;
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        // The predicate covers a release that comes before the wait begins, as well as a spurious
        // wake-up.
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
    };
    const auto startedYet = [&] {
        const std::lock_guard lock(mutex);
        return started;
    };
    view.decodeAhead(next);
    ASSERT_TRUE(QTest::qWaitFor(startedYet, 20000));
    // Has to return while the load is still held, because this same thread sets release only
    // afterwards.
    view.showFile(next, platform.pictureIdentity(next));
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    settle();
    // The hook refers to locals of this test, and the platform outlives them.
    platform.beforeOperation = nullptr;
    EXPECT_EQ(platform.calls(Operation::LoadPicture, next), 1);
    EXPECT_TRUE(near(middle(), qRgb(30, 30, 220))) << std::hex << middle();
    EXPECT_EQ(view.file(), next);
}

// Unlike the test above, nothing waits between the two calls, so the decode ahead may not have
// begun when the file is asked for. One load must still serve both.
TEST_F(ViewAheadTest, AFileShownBeforeItsDecodeAheadHasStartedWaitsForIt) {
    view.decodeAhead(next);
    view.showFile(next, platform.pictureIdentity(next));
    settle();
    EXPECT_EQ(platform.calls(Operation::LoadPicture, next), 1);
    EXPECT_TRUE(near(middle(), qRgb(30, 30, 220))) << std::hex << middle();
}

// Two pictures of 600 x 400 at 4 bytes a pixel make 1,920,000 bytes; a third one kept would show
// in that sum.
TEST_F(ViewAheadTest, OnlyThePictureAskedForLastIsKept) {
    const FileName other = write(QStringLiteral("other.jpg"), QSize(1200, 800), qRgb(200, 200, 30));
    view.decodeAhead(next);
    settle();
    view.decodeAhead(other);
    settle();
    // The view's fitted picture and one decoded ahead.
    EXPECT_EQ(view.heldBytes(), 2 * qint64(kView.width()) * kView.height() * 4);
    const int decodes = platform.calls(Operation::LoadPicture, next);
    view.showFile(next, platform.pictureIdentity(next));
    settle();
    EXPECT_EQ(platform.calls(Operation::LoadPicture, next) - decodes, 1);
    // The one kept was used for nothing, and is still there for its file.
    const int others = platform.calls(Operation::LoadPicture, other);
    view.showFile(other, platform.pictureIdentity(other));
    // Checked before settle(), so the picture must already be held; the count after it shows that
    // no load followed either.
    EXPECT_TRUE(near(middle(), qRgb(200, 200, 30))) << std::hex << middle();
    settle();
    EXPECT_EQ(platform.calls(Operation::LoadPicture, other), others);
}

TEST_F(ViewAheadTest, ClosingTheViewLetsGoOfThePictureAhead) {
    view.decodeAhead(next);
    settle();
    // Makes sure there is something to let go of, or the zero after closing would prove nothing.
    ASSERT_GT(view.heldBytes(), 0);
    view.close();
    EXPECT_EQ(view.heldBytes(), 0);
    view.show();
    const int decodes = platform.calls(Operation::LoadPicture, next);
    view.showFile(next, platform.pictureIdentity(next));
    settle();
    EXPECT_EQ(platform.calls(Operation::LoadPicture, next) - decodes, 1);
}

}  // namespace
}  // namespace zubrik
