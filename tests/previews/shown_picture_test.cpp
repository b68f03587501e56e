// SPDX-License-Identifier: MIT
// The picture in the preview box without a window: the picture asked for always comes (or its
// fault), only it comes, from an event of its own, and once on screen it comes again only for a
// file changed since.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "previews/shown_picture.h"
#include "tests/support/gate.h"
#include "tests/support/recording_platform.h"
#include "tests/support/seam.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace zubrik {
namespace {

const PreviewScale kBox{273, 361, 1};

struct Came {
    FileName path;
    QSize natural;
    bool faulty = false;
};

class ShownPictureTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QObject::connect(&shown, &ShownPicture::arrived,
                         [this](const FileName& path, const PreviewScale&, const Preview& p) {
                             came.push_back({path, p.naturalSize, p.error != ErrorNumber::Success});
                         });
        QObject::connect(&shown, &ShownPicture::becameIdle, [this] { ++saidIdle; });
    }
    void TearDown() override { platform.beforeOperation = nullptr; }

    FileName picture(const QString& name, QSize size) {
        FileName file = test::pathIn(root, name);
        write(file, size);
        return file;
    }
    static void write(const FileName& file, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, "BMP"));
        test::writeFile(file, bytes);
    }
    // Lets the workers and the hand-over run until nothing is on its way.
    void settle() {
        ASSERT_TRUE(test::waitUntil([this] {
            test::Seam::waitUntilIdle(shown.cache());
            QCoreApplication::processEvents();
            return shown.idle() && shown.cache().idle();
        }));
    }

    QTemporaryDir root;
    RecordingPlatform platform;
    ShownPicture shown{platform};
    std::vector<Came> came;
    int saidIdle = 0;
};

// Holds every decode on a worker until opened.
void holdDecodes(RecordingPlatform& platform, test::Gate& gate) {
    platform.beforeOperation = [&gate](Operation operation, const FileName&) {
        if (operation == Operation::LoadPicture) gate.pass();
    };
}

TEST_F(ShownPictureTest, ThePictureAskedForComesFromAnEventOfItsOwnAndOnce) {
    const FileName kept = picture(QStringLiteral("kept.bmp"), QSize(40, 30));
    const FileName fresh = picture(QStringLiteral("fresh.bmp"), QSize(50, 30));
    shown.cache().decodeAhead({kept}, kBox);
    test::Seam::waitUntilIdle(shown.cache());
    struct Case {
        const char* what;
        FileName file;
        QSize natural;
    };
    for (const Case& c :
         {Case{"kept", kept, QSize(40, 30)}, Case{"decoded", fresh, QSize(50, 30)}}) {
        SCOPED_TRACE(c.what);
        came.clear();
        shown.ask(c.file, kBox);
        // Even a kept picture is not handed over within the ask.
        EXPECT_TRUE(came.empty());
        EXPECT_TRUE(shown.waiting());
        EXPECT_FALSE(shown.idle());
        settle();
        ASSERT_EQ(came.size(), 1U);
        EXPECT_EQ(came[0].path, c.file);
        EXPECT_EQ(came[0].natural, c.natural);
        EXPECT_FALSE(shown.waiting());
        EXPECT_TRUE(shown.onScreen());
    }
}

// Asks overtaken while their decodes are held: only the last one's picture comes.
TEST_F(ShownPictureTest, OnlyThePictureAskedForLastComes) {
    std::vector<FileName> files;
    files.reserve(4);
    for (int i = 0; i < 4; ++i) {
        files.push_back(picture(QStringLiteral("p%1.bmp").arg(i), QSize(20 + i, 16)));
    }
    test::Gate gate;
    holdDecodes(platform, gate);
    for (const FileName& file : files) shown.ask(file, kBox);
    gate.open();
    settle();
    ASSERT_EQ(came.size(), 1U);
    EXPECT_EQ(came[0].path, files.back());
    EXPECT_EQ(came[0].natural, QSize(23, 16));
}

TEST_F(ShownPictureTest, APictureThatCannotBeShownComesAsItsFaultAndIsNotOnScreen) {
    const FileName bad = test::pathIn(root, QStringLiteral("bad.bmp"));
    test::writeFile(bad, "not a picture");
    shown.ask(bad, kBox);
    settle();
    ASSERT_EQ(came.size(), 1U);
    EXPECT_TRUE(came[0].faulty);
    EXPECT_FALSE(shown.onScreen());
    // Nothing on screen: nothing to look at again.
    shown.recheck();
    EXPECT_TRUE(shown.idle());
    settle();
    EXPECT_EQ(came.size(), 1U);
}

// The picture on screen looked at again: it comes again only when its file changed, and then
// as the file is now.
TEST_F(ShownPictureTest, APictureOnScreenComesAgainOnlyForAFileChanged) {
    const FileName file = picture(QStringLiteral("on-screen.bmp"), QSize(40, 30));
    shown.ask(file, kBox);
    settle();
    ASSERT_EQ(came.size(), 1U);
    shown.recheck();
    EXPECT_FALSE(shown.waiting());  // the picture on screen stays what is shown
    settle();
    EXPECT_EQ(came.size(), 1U);
    write(file, QSize(64, 48));
    shown.recheck();
    settle();
    ASSERT_EQ(came.size(), 2U);
    EXPECT_EQ(came[1].natural, QSize(64, 48));
    EXPECT_EQ(platform.calls(Operation::LoadPicture, file), 2);
}

// Shown from the cache and found changed once it was on screen: the correction comes.
TEST_F(ShownPictureTest, AKeptPictureWhoseFileChangedIsCorrected) {
    const FileName file = picture(QStringLiteral("changed.bmp"), QSize(40, 30));
    shown.cache().decodeAhead({file}, kBox);
    test::Seam::waitUntilIdle(shown.cache());
    write(file, QSize(64, 48));
    shown.ask(file, kBox);
    // The kept picture first, taken before the look at its file comes back.
    QCoreApplication::sendPostedEvents(&shown);
    ASSERT_EQ(came.size(), 1U);
    EXPECT_EQ(came[0].natural, QSize(40, 30));
    settle();
    ASSERT_EQ(came.size(), 2U);
    EXPECT_EQ(came[1].natural, QSize(64, 48));
}

// An empty list asks for nothing: a picture asked for before it does not come.
TEST_F(ShownPictureTest, NothingComesOnceThereIsNothingToShow) {
    const FileName file = picture(QStringLiteral("cleared.bmp"), QSize(40, 30));
    test::Gate gate;
    holdDecodes(platform, gate);
    shown.ask(file, kBox);
    shown.clear();
    EXPECT_FALSE(shown.waiting());
    gate.open();
    settle();
    EXPECT_TRUE(came.empty());
    EXPECT_FALSE(shown.onScreen());
}

TEST_F(ShownPictureTest, SaysOnceThatItIsIdleWhenThePictureAskedForCame) {
    const FileName file = picture(QStringLiteral("idle.bmp"), QSize(40, 30));
    EXPECT_TRUE(shown.idle());
    test::Gate gate;
    holdDecodes(platform, gate);
    shown.ask(file, kBox);
    ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));
    EXPECT_FALSE(shown.idle());
    EXPECT_EQ(saidIdle, 0);
    gate.open();
    settle();
    EXPECT_EQ(came.size(), 1U);
    EXPECT_EQ(saidIdle, 1);
    // A look at the picture on screen that finds it unchanged hands nothing over, and says so.
    platform.beforeOperation = nullptr;
    shown.recheck();
    EXPECT_FALSE(shown.idle());
    // The kept picture taken first: the look at its file has not come back yet.
    QCoreApplication::sendPostedEvents(&shown);
    EXPECT_FALSE(shown.idle());
    EXPECT_EQ(saidIdle, 1);
    settle();
    EXPECT_EQ(came.size(), 1U);
    EXPECT_EQ(saidIdle, 2);
}

}  // namespace
}  // namespace zubrik
