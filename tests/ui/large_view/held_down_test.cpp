// SPDX-License-Identifier: MIT
// A held Down in the large view: the files ahead decoded side by side, and every picture the
// view paints the one of the file selected then, whatever order the decodes end in.
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/gate.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/view_pictures.h"
#include "ui/large_view/large_view.h"

namespace zubrik {
namespace {

constexpr QSize kView(600, 400);
constexpr int kFiles = 7;

QRgb colourOf(int file) {
    static const std::array<QRgb, kFiles> colours = {
        qRgb(220, 30, 30),  qRgb(30, 200, 30),  qRgb(30, 30, 220), qRgb(220, 220, 30),
        qRgb(30, 220, 220), qRgb(220, 30, 220), qRgb(120, 60, 10)};
    return colours[size_t(file)];
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
           std::abs(qBlue(a) - qBlue(b)) < 12;
}

QRgb middleOf(const QImage& image) {
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

// Notes what every paint of the view showed: the file selected then and the colour drawn.
class PaintLog : public QObject {
public:
    struct Frame {
        FileName selected;
        FileName picture;  // the file the picture painted is of
        QRgb colour;
    };
    PaintLog(LargeView& view, std::function<FileName()> selected)
        : view_(view), selected_(std::move(selected)) {
        view.installEventFilter(this);
    }
    std::vector<Frame> frames;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &view_ && event->type() == QEvent::Paint) {
            frames.push_back({selected_(), view_.pictureFile(), middleOf(view_.fittedPicture())});
        }
        return false;
    }

private:
    LargeView& view_;
    std::function<FileName()> selected_;
};

class HeldDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        for (int i = 0; i < kFiles; ++i) {
            QImage image(1200, 800, QImage::Format_RGB32);
            image.fill(colourOf(i));
            files.push_back(FileName::fromText(folder.filePath(QStringLiteral("f%1.jpg").arg(i))));
            test::writeFile(files.back(), test::jpegOf(image));
            gates.push_back(std::make_unique<test::Gate>());
        }
        view.resize(kView);
        view.show();
        view.showFile(files[0], platform.pictureIdentity(files[0]));
        settle();
        // From here on every fitted decode waits for its file's gate.
        platform.beforeOperation = [this](Operation operation, const FileName& path) {
            if (operation != Operation::LoadPicture) return;
            for (int i = 0; i < kFiles; ++i) {
                if (files[size_t(i)] == path) gates[size_t(i)]->pass();
            }
        };
    }

    void TearDown() override {
        for (const auto& gate : gates) gate->open();
        settle();
        platform.beforeOperation = nullptr;
    }

    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view.isDecoding(); }, 20000));
        QCoreApplication::processEvents();
    }

    // What the window does on a Down: the next file shown, its preview standing in, and the
    // three after it decoded ahead.
    void down(bool withStandIn = true) {
        ++selected;
        QImage preview(150, 100, QImage::Format_RGB32);
        preview.fill(colourOf(selected));
        view.showFile(files[size_t(selected)], platform.pictureIdentity(files[size_t(selected)]),
                      withStandIn ? preview : QImage(), withStandIn ? QSize(1200, 800) : QSize());
        std::vector<FileName> ahead;
        for (int i = selected + 1; i < kFiles && i <= selected + 3; ++i) {
            ahead.push_back(files[size_t(i)]);
        }
        view.decodeAhead(ahead);
    }

    QTemporaryDir folder;
    RecordingPlatform platform;
    std::vector<FileName> files;
    std::vector<std::unique_ptr<test::Gate>> gates;
    LargeView view{platform};
    int selected = 0;
};

TEST_F(HeldDownTest, TheFilesAheadAreDecodedSideBySide) {
    view.decodeAhead({files[1], files[2], files[3]});
    // All three are on workers at once, none waiting for another to end.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(QTest::qWaitFor([&] { return gates[size_t(i)]->reached(); }, 10000));
    }
    for (int i = 1; i <= 3; ++i) gates[size_t(i)]->open();
    settle();
    const int decodes = platform.calls(Operation::LoadPicture);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        view.showFile(files[size_t(i)], platform.pictureIdentity(files[size_t(i)]));
        // Shown at once, sharp, without a decode of its own.
        EXPECT_TRUE(view.isSharp());
        EXPECT_TRUE(near(middleOf(view.fittedPicture()), colourOf(i)));
    }
    settle();
    EXPECT_EQ(platform.calls(Operation::LoadPicture), decodes);
}

TEST_F(HeldDownTest, EveryPaintedPictureIsTheSelectedFilesWhateverOrderTheDecodesEndIn) {
    // A step: 'D' a Down, 'd' a Down without a preview to stand in, 'w' a Down whose preview
    // has not come yet (the view only told which file is selected), a digit lets that file's
    // decode go and lets the events run.
    struct Case {
        const char* what;
        std::string steps;
        // What the view holds once every decode is let go.
        int last;
    };
    const Case cases[] = {
        {"decodes let go in the order asked", "D1D2D3", 3},
        {"the key outruns every decode", "DDDD4321", 4},
        {"decodes let go newest first", "DDD321", 3},
        {"an older decode comes after the newer", "DD21D3", 3},
        {"a decode further ahead ends before the one waited for", "DD32", 2},
        {"without a preview the view waits for the decode ahead", "dd21", 2},
        {"a file passed by is let go late", "DDDD5D6D4", 6},
        {"keys faster than the previews", "DwwD12D34", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaintLog log(view, [this] { return files[size_t(selected)]; });
        for (const char step : c.steps) {
            if (step == 'w') {
                ++selected;
                view.awaitFile(files[size_t(selected)]);
            } else if (step == 'D' || step == 'd') {
                const QRgb shownBefore = middleOf(view.fittedPicture());
                down(step == 'D');
                // No event has run: with its preview the selected file is on screen at once;
                // without one the picture before stays until this one's comes.
                if (step == 'D') {
                    EXPECT_TRUE(near(middleOf(view.fittedPicture()), colourOf(selected)))
                        << "at Down to " << selected;
                } else {
                    EXPECT_EQ(middleOf(view.fittedPicture()), shownBefore);
                }
            } else {
                const int let = step - '0';
                gates[size_t(let)]->open();
                // Until its picture is taken: on screen for the file selected, kept for one
                // ahead; any other is dropped and nothing waits for it.
                const FileName file = files[size_t(let)];
                if (let == selected && view.file() == file) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return view.isSharp(); }, 5000)) << let;
                } else if (let > selected && let <= selected + 3) {
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] {
                            const std::vector<FileName> ahead = view.filesAhead();
                            return std::find(ahead.begin(), ahead.end(), file) != ahead.end();
                        },
                        5000))
                        << let;
                }
            }
            // The paints the view itself asked for.
            QCoreApplication::processEvents();
        }
        for (const auto& gate : gates) gate->open();
        settle();
        EXPECT_EQ(view.file(), files[size_t(c.last)]);
        EXPECT_TRUE(view.isSharp());
        EXPECT_TRUE(near(middleOf(view.fittedPicture()), colourOf(c.last)));
        ASSERT_FALSE(log.frames.empty());
        for (const PaintLog::Frame& frame : log.frames) {
            // Each frame is the picture of the file selected then, never another file's.
            EXPECT_EQ(frame.picture, frame.selected);
            bool ofTheFile = false;
            for (int i = 0; i < kFiles; ++i) {
                if (frame.selected == files[size_t(i)]) ofTheFile = near(frame.colour, colourOf(i));
            }
            EXPECT_TRUE(ofTheFile) << frame.selected.shown().toStdString();
        }
        // Back to the first file for the next case, every gate shut again.
        for (auto& gate : gates) gate = std::make_unique<test::Gate>();
        platform.beforeOperation = nullptr;
        selected = 0;
        view.showFile(files[0], platform.pictureIdentity(files[0]));
        settle();
        platform.beforeOperation = [this](Operation operation, const FileName& path) {
            if (operation != Operation::LoadPicture) return;
            for (int i = 0; i < kFiles; ++i) {
                if (files[size_t(i)] == path) gates[size_t(i)]->pass();
            }
        };
    }
}

TEST_F(HeldDownTest, ThePictureOfTheFileBeforeIsNotTakenOnceAnotherIsSelected) {
    down();
    QCoreApplication::processEvents();  // its preview painted
    // The next file selected; its preview has not come.
    ++selected;
    view.awaitFile(files[2]);
    PaintLog log(view, [this] { return files[size_t(selected)]; });
    for (const auto& gate : gates) gate->open();
    settle();
    // The first file's picture, come late, was dropped: its preview stays, and nothing was
    // painted for a file no longer selected.
    EXPECT_EQ(view.pictureFile(), files[1]);
    EXPECT_FALSE(view.isSharp());
    EXPECT_TRUE(log.frames.empty());
    // The file selected comes from its decode ahead at once.
    view.showFile(files[2], platform.pictureIdentity(files[2]));
    EXPECT_TRUE(view.isSharp());
    EXPECT_TRUE(near(middleOf(view.fittedPicture()), colourOf(2)));
}

TEST_F(HeldDownTest, APreviewStandsInOnlyForAFileKnownByItsIdentity) {
    QImage preview(150, 100, QImage::Format_RGB32);
    preview.fill(colourOf(1));
    view.showFile(files[1], FileIdentity(), preview, QSize(1200, 800));
    EXPECT_TRUE(near(middleOf(view.fittedPicture()), colourOf(0)));
    gates[1]->open();
    settle();
    EXPECT_TRUE(view.isSharp());
    EXPECT_TRUE(near(middleOf(view.fittedPicture()), colourOf(1)));
}

}  // namespace
}  // namespace zubrik
