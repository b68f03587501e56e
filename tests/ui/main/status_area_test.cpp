// SPDX-License-Identifier: MIT
// Run at the device pixel ratio QT_SCALE_FACTOR gives (1 and 2: see CMakeLists.txt).
#include <QBuffer>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

#include "tests/support/exif_bytes.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

qreal expectedRatio() {
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

// Which of four text colours a pixel is drawn in, smoothed edges included; -1 for none.
int inkOf(QRgb pixel) {
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    const int b = qBlue(pixel);
    // A channel has to lead by more than 40 to count, which leaves out greys and near-greys. Edge
    // pixels still pass: green (0,160,0) blended half with white is about (127,207,127), green
    // leads by 80, and the result is 1. A grey such as (240,240,240) has no lead and gives -1.
    constexpr int kClear = 40;
    if (r > g + kClear && r > b + kClear) return 0;
    if (g > r + kClear && g > b + kClear) return 1;
    if (b > r + kClear && b > g + kClear) return 2;
    // Magenta falls through the three tests above because red and blue tie, so neither leads the
    // other. Here both must lead green and lie within 40 of each other: (255,127,255) gives 3.
    if (r > g + kClear && b > g + kClear && std::abs(r - b) < kClear) return 3;
    return -1;
}

// The status area below the window: each text in its own place, the picture's facts, and
// what is said of a picture that cannot be shown.
class StatusAreaTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        source = path(QStringLiteral("source"));
        target = path(QStringLiteral("target"));
        ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(target));
    }
    void openOn(const QString& folder) {
        open();
        chooseSlotFolder(0, target);
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(folder)));
        settle();
    }
    ElidedLabel* line(const char* name) const {
        return window->findChild<ElidedLabel*>(QLatin1String(name));
    }
    QRect inWindow(const QWidget* widget) const {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }
    // The cue's place as the window draws it, in device pixels.
    QImage cuePixels(QWidget* cue) const {
        const qreal ratio = window->devicePixelRatioF();
        const QRect place = inWindow(cue);
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shot.copy(QRect((QPointF(place.topLeft()) * ratio).toPoint(),
                               (QSizeF(place.size()) * ratio).toSize()));
    }
    // Where the cue puts ink on its frame, whatever the colour: what is drawn there with the cue
    // against what is there without it.
    std::vector<bool> cueInk(QWidget* cue) const {
        const QImage drawn = cuePixels(cue);
        cue->hide();
        const QImage bare = cuePixels(cue);
        cue->show();
        std::vector<bool> ink;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = bare.pixel(x, y);
                ink.push_back(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                  std::abs(qBlue(a) - qBlue(b)) >
                              60);
            }
        }
        return ink;
    }

    QString source;
    QString target;
};

TEST_F(StatusAreaTest, LongTextsKeepTheirOwnPlacesAndAreWholeInTheirTooltips) {
    writePicture(source + QStringLiteral("/a.jpg"), 20, 16, "JPEG");
    openOn(source);
    const QSize before = window->size();
    // Twelve characters repeated twenty times make 240, meant to be too long for any of the four
    // places, so that each label has to elide.
    const QString longText = QStringLiteral("とても長い状態の文です。").repeated(20);
    for (const char* name : {"statusLine", "forecastLine", "factsLine", "queueLine"}) {
        line(name)->setTexts(longText, QStringLiteral("/詳しい/場所"));
        line(name)->show();
    }
    // Layout changes are posted as events. Running the event loop briefly lets them take effect;
    // without it the sizes below would be those from before the long texts.
    QTest::qWait(1);
    EXPECT_EQ(window->size(), before) << "a text changed the window's size";

    const std::vector<const char*> names{"statusLine", "forecastLine", "factsLine", "queueLine"};
    const QRect bar = inWindow(window->statusBar());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QRect place = inWindow(line(names[i]));
        EXPECT_TRUE(bar.contains(place)) << names[i];
        EXPECT_GT(place.width(), 0) << names[i];
        // Starting at i + 1 compares each pair once: four names give six pairs, and no label is
        // tested against itself.
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_FALSE(place.intersects(inWindow(line(names[j]))))
                << names[i] << " overlaps " << names[j];
        }
        const ElidedLabel* label = line(names[i]);
        // Only the drawn text is shortened: shownText() ends in the ellipsis while text() keeps
        // all 240 characters. The tooltip joins the two arguments of setTexts with a line break.
        EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("…"))) << names[i];
        EXPECT_EQ(label->text(), longText);
        EXPECT_EQ(label->toolTip(), longText + QStringLiteral("\n/詳しい/場所"));
    }
}

TEST_F(StatusAreaTest, EachTextIsDrawnWhollyInItsOwnPlaceAndNowhereElse) {
    writePicture(source + QStringLiteral("/a.jpg"), 20, 16, "JPEG");
    openOn(source);
    const qreal ratio = window->devicePixelRatioF();
    ASSERT_DOUBLE_EQ(ratio, expectedRatio());
    // Each line in a colour of its own, so that the pixels say whose text they are.
    const std::vector<const char*> names{"statusLine", "queueLine", "forecastLine", "factsLine"};
    // The position in this array is the number inkOf returns for the colour, and also the index
    // into names. The three must stay in step: red is 0 and belongs to statusLine, magenta is 3
    // and belongs to factsLine.
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255),
                              QColor(255, 0, 255)};
    const QString longText = QStringLiteral("とても長い状態の文です。").repeated(20);
    for (std::size_t i = 0; i < names.size(); ++i) {
        QPalette palette = line(names[i])->palette();
        palette.setColor(QPalette::WindowText, colours[i]);
        line(names[i])->setPalette(palette);
        line(names[i])->setTexts(longText);
        line(names[i])->show();
    }
    QTest::qWait(1);
    // The grab is in device pixels, so at ratio 2 the image is twice the window's size each way.
    // RGB32 gives opaque pixels whose channels inkOf can compare directly.
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), (QSizeF(window->size()) * ratio).toSize());
    // Widget rectangles are logical and the grab is not, so they are scaled before a pixel is
    // looked up: at ratio 2 a place at (10,5) sized 100x20 becomes (20,10) sized 200x40.
    const auto device = [ratio](const QRect& r) {
        return QRect(QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
                     QSize(qRound(r.width() * ratio), qRound(r.height() * ratio)));
    };
    std::vector<int> inside(names.size(), 0);
    std::vector<int> outside(names.size(), 0);
    // -1 stands for a colour not yet seen. It is below every x, so the first pixel found replaces
    // it.
    std::vector<int> rightmost(names.size(), -1);
    // Clipping to the image keeps shot.pixel() from being asked for a point outside it, should
    // rounding push the bar over the edge.
    const QRect bar = device(inWindow(window->statusBar())) & shot.rect();
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
        for (int x = bar.left(); x <= bar.right(); ++x) {
            const int ink = inkOf(shot.pixel(x, y));
            if (ink < 0) continue;
            // In its own place, and in no other line's.
            bool own = false;
            bool other = false;
            for (std::size_t j = 0; j < names.size(); ++j) {
                const bool in = device(inWindow(line(names[j]))).contains(x, y);
                (j == std::size_t(ink) ? own : other) |= in;
            }
            // A pixel where two places overlap has both flags set and counts as outside, so
            // overlapping labels fail even when each text stays within its own rectangle.
            if (own && !other) {
                ++inside[std::size_t(ink)];
                rightmost[std::size_t(ink)] = std::max(rightmost[std::size_t(ink)], x);
            } else {
                ++outside[std::size_t(ink)];
            }
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // The ink needed grows with the scale: a place 20 device pixels high needs more than 400
        // pixels of its colour. QRect::right() is the last column inside the rectangle, so the
        // text has to leave at least that column free.
        const QRect place = device(inWindow(line(names[i])));
        // Its text is there, with more than a few glyphs' worth of ink ...
        EXPECT_GT(inside[i], place.height() * place.height()) << "its text is not drawn";
        // ... drawn nowhere but in its place, and in no part of it that is another's ...
        EXPECT_EQ(outside[i], 0);
        // ... and ending before the place does: cut off by its edge, the ellipsis would be lost.
        EXPECT_LT(rightmost[i], place.right());
    }
}

TEST_F(StatusAreaTest, TheFirstStatusTextChangesNoSize) {
    writePicture(source + QStringLiteral("/a.jpg"), 20, 16, "JPEG");
    writePicture(source + QStringLiteral("/b.jpg"), 20, 16, "JPEG");
    openOn(source);
    const QSize before = window->size();
    window->CopyCmd_Click(0);
    settle();
    ASSERT_FALSE(line("statusLine")->text().isEmpty());
    EXPECT_EQ(window->size(), before);
}

TEST_F(StatusAreaTest, ThePicturesFactsAreShownAndAFileWithoutExifShowsWhatTheDiskKnows) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, "JPEG"));
    }
    test::CameraShot shot;
    shot.make = "Canon";
    shot.model = "Canon EOS R6";
    shot.exposureTime = std::pair<std::uint32_t, std::uint32_t>{1, 250};
    shot.fNumber = std::pair<std::uint32_t, std::uint32_t>{28, 10};
    shot.iso = 400;
    test::writeFile(source + QStringLiteral("/a.jpg"), test::withExif(jpeg, test::tiffBlock(shot)));
    writePicture(source + QStringLiteral("/b.bmp"), 30, 20, "BMP");
    openOn(source);

    const QString facts = line("factsLine")->text();
    EXPECT_TRUE(facts.startsWith(QStringLiteral("1/250 s"))) << facts.toStdString();
    for (const QString& part : {QStringLiteral("Canon EOS R6"), QStringLiteral("64×48"),
                                QStringLiteral("f/2.8"), QStringLiteral("ISO 400")}) {
        EXPECT_TRUE(facts.contains(part)) << part.toStdString() << " in " << facts.toStdString();
    }
    find<FileList>(QStringLiteral("filList"))->setCurrentRow(1);
    settle();
    const QString plain = line("factsLine")->text();
    EXPECT_TRUE(plain.startsWith(QStringLiteral("30×20"))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("ISO"))) << plain.toStdString();
}

// A camera's long name and a long date, as a card gives them: at the window's own width the
// exposure is read without the tooltip, and the tooltip still holds every fact.
TEST_F(StatusAreaTest, AtTheDefaultWidthTheExposureIsShownAndTheTooltipHoldsEverything) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, "JPEG"));
    }
    test::CameraShot shot;
    shot.make = "Canon";
    shot.model = "Canon EOS 5D Mark IV";
    shot.dateTaken = "2026:11:03 14:22:05";
    shot.exposureTime = std::pair<std::uint32_t, std::uint32_t>{1, 1600};
    shot.fNumber = std::pair<std::uint32_t, std::uint32_t>{56, 10};
    shot.iso = 12800;
    shot.focalLength = std::pair<std::uint32_t, std::uint32_t>{135, 1};
    test::writeFile(source + QStringLiteral("/a.jpg"), test::withExif(jpeg, test::tiffBlock(shot)));
    openOn(source);
    ASSERT_EQ(window->width(), 640) << "not the window's own width";

    const ElidedLabel* facts = line("factsLine");
    const QString shown = facts->shownText();
    ASSERT_FALSE(shown.isEmpty());
    struct Part {
        const char* what;
        QString text;
    };
    const Part exposure[] = {{"shutter", QStringLiteral("1/1600 s")},
                             {"aperture", QStringLiteral("f/5.6")},
                             {"ISO", QStringLiteral("ISO 12800")},
                             {"focal length", QStringLiteral("135 mm")}};
    qsizetype after = -1;
    for (const Part& part : exposure) {
        SCOPED_TRACE(part.what);
        const qsizetype at = shown.indexOf(part.text);
        EXPECT_GT(at, after) << "not shown whole, or out of order, in " << shown.toStdString();
        after = std::max(after, at);
    }
    const Part everything[] = {{"shutter", QStringLiteral("1/1600 s")},
                               {"aperture", QStringLiteral("f/5.6")},
                               {"ISO", QStringLiteral("ISO 12800")},
                               {"focal length", QStringLiteral("135 mm")},
                               {"size", QStringLiteral("64×48")},
                               {"date", QStringLiteral("2026-11-03 14:22")},
                               {"camera", QStringLiteral("Canon EOS 5D Mark IV")}};
    for (const Part& part : everything) {
        SCOPED_TRACE(part.what);
        EXPECT_TRUE(facts->toolTip().contains(part.text)) << facts->toolTip().toStdString();
    }
}

TEST_F(StatusAreaTest, APictureThatCannotBeShownIsNamedInTheStatusLine) {
    writePicture(source + QStringLiteral("/a.jpg"), 20, 16, "JPEG");
    test::writeFile(source + QStringLiteral("/b.jpg"), "not a picture");
    openOn(source);
    find<FileList>(QStringLiteral("filList"))->setCurrentRow(1);
    settle();
    // Comparing the whole list also proves that the message was given just once. The label carries
    // the short name, its tooltip the full path.
    EXPECT_EQ(platform.messages, QStringList{QStringLiteral("イメージファイルが異常です")});
    EXPECT_TRUE(line("statusLine")->text().contains(QStringLiteral("b.jpg")))
        << line("statusLine")->text().toStdString();
    EXPECT_TRUE(line("statusLine")->toolTip().contains(source + QStringLiteral("/b.jpg")));
}

TEST_F(StatusAreaTest, NumbersRunOutHaveALookOfTheirOwnAndNoMessageBeforeTheClick) {
    writePicture(source + QStringLiteral("/a.jpg"), 20, 16, "JPEG");
    writePicture(source + QStringLiteral("/b.jpg"), 20, 16, "JPEG");
    // Every number taken for b.jpg, one for a.jpg.
    test::writeFile(target + QStringLiteral("/a.jpg"), "taken");
    // The number is padded to four digits, so this writes b0000.jpg to b9990.jpg, 9991 empty
    // files. One gap among them would give b.jpg a usable number and the test would no longer
    // reach the case it is for.
    for (int i = 0; i <= 9990; ++i) {
        test::writeFile(target + QStringLiteral("/b%1.jpg").arg(i, 4, 10, QLatin1Char('0')), "");
    }
    test::writeFile(target + QStringLiteral("/b.jpg"), "taken");
    openOn(source);
    auto* cue = window->findChild<QLabel*>(QStringLiteral("CopyCue(0)"));
    ASSERT_TRUE(cue->isVisible());
    // Kept while a.jpg is selected, which still has a number free. The comparison below is of
    // brush styles, not colours, so the two cues have to differ in pattern.
    const QBrush numbered = cue->palette().brush(QPalette::Window);
    find<FileList>(QStringLiteral("filList"))->setCurrentRow(1);
    settle();
    ASSERT_TRUE(cue->isVisible());
    const QBrush ranOut = cue->palette().brush(QPalette::Window);
    EXPECT_NE(ranOut.style(), numbered.style());
    EXPECT_FALSE(line("forecastLine")->text().contains(QStringLiteral("自動採番の連番超過です")))
        << line("forecastLine")->text().toStdString();
    EXPECT_FALSE(line("forecastLine")->text().isEmpty());
    // Selecting the picture only forecasts. Neither the message box nor the end of the program may
    // come before a click on the button.
    EXPECT_TRUE(platform.messages.isEmpty());
    EXPECT_EQ(platform.endCalls, 0);
}

int shareDiffering(const std::vector<bool>& a, const std::vector<bool>& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i] ? 1 : 0;
    return static_cast<int>(differing * 100 / a.size());
}

// Orange and red are hard to tell apart, for some not at all: a numbered copy and a replace
// differ in the shape of their cue too.
TEST_F(StatusAreaTest, ANumberedCopyAndAReplaceHaveCuesOfDifferentShapes) {
    writePicture(source + QStringLiteral("/a.jpg"), 20, 16, "JPEG");
    test::writeFile(target + QStringLiteral("/a.jpg"), "taken");
    openOn(source);
    auto* cue = window->findChild<QLabel*>(QStringLiteral("CopyCue(0)"));
    ASSERT_TRUE(cue->isVisible());
    const std::vector<bool> numbered = cueInk(cue);
    ASSERT_GT(std::count(numbered.begin(), numbered.end(), true), 0) << "no cue drawn";

    QTest::mouseClick(find<QWidget>(QStringLiteral("Label2")), Qt::LeftButton);
    settle();
    ASSERT_TRUE(window->session().overwrite());
    ASSERT_TRUE(cue->isVisible());
    const std::vector<bool> replaced = cueInk(cue);
    ASSERT_GT(std::count(replaced.begin(), replaced.end(), true), 0) << "no cue drawn";
    EXPECT_GE(shareDiffering(numbered, replaced), 20) << "the two cues differ only in their colour";
}

// A cue's pixels in the numbered copy's orange and in the blue of a picture sent there before.
struct CueColours {
    int orange = 0;
    int blue = 0;
    int lowestOrange = -1;
    int highestBlue = -1;
};

CueColours coloursOf(const QImage& cue) {
    CueColours found;
    for (int y = 0; y < cue.height(); ++y) {
        for (int x = 0; x < cue.width(); ++x) {
            const QColor c = QColor::fromRgb(cue.pixel(x, y));
            if (c.red() > 200 && c.green() > 120 && c.green() < 200 && c.blue() < 80) {
                ++found.orange;
                found.lowestOrange = y;
            } else if (c.blue() > c.red() + 80 && c.blue() > c.green() + 40) {
                ++found.blue;
                if (found.highestBlue < 0) found.highestBlue = y;
            }
        }
    }
    return found;
}

TEST_F(StatusAreaTest, TwoCuesThatBothHoldAreBothShown) {
    writePicture(source + QStringLiteral("/a.jpg"), 20, 16, "JPEG");
    writePicture(source + QStringLiteral("/b.jpg"), 20, 16, "JPEG");
    test::writeFile(target + QStringLiteral("/a.jpg"), "taken");
    openOn(source);
    auto* cue = window->findChild<QLabel*>(QStringLiteral("CopyCue(0)"));
    ASSERT_TRUE(cue->isVisible());
    const CueColours numberedOnly = coloursOf(cuePixels(cue));
    ASSERT_GT(numberedOnly.orange, 0);
    ASSERT_EQ(numberedOnly.blue, 0);

    window->CopyCmd_Click(0);  // a.jpg goes as a0000.jpg; a.jpg is still taken there
    settle();
    find<FileList>(QStringLiteral("filList"))->setCurrentRow(0);
    settle();
    ASSERT_TRUE(cue->isVisible());
    ASSERT_TRUE(cue->toolTip().contains(QStringLiteral("既に送っています")));
    ASSERT_TRUE(cue->toolTip().contains(QStringLiteral("a0001.jpg")))
        << cue->toolTip().toStdString();
    const CueColours both = coloursOf(cuePixels(cue));
    EXPECT_GT(both.orange, 0) << "the numbered copy is not shown";
    EXPECT_GT(both.blue, 0) << "that it was sent before is not shown";
    // One below the other, each in a part of its own.
    EXPECT_LT(both.lowestOrange, both.highestBlue);
}

TEST_F(StatusAreaTest, AFileOfTheSameContentUnderTheNameIsSaidBeforeTheClick) {
    writePicture(source + QStringLiteral("/a.jpg"), 20, 16, "JPEG");
    writePicture(source + QStringLiteral("/b.jpg"), 24, 16, "JPEG");
    const QByteArray a = test::readFile(source + QStringLiteral("/a.jpg"));
    QByteArray other = test::readFile(source + QStringLiteral("/b.jpg"));
    // XOR with a non-zero value always changes the byte and never the length. The two files
    // therefore agree in name and size, and only reading their contents can tell them apart.
    other[other.size() / 2] = static_cast<char>(other[other.size() / 2] ^ 0x55);
    // a.jpg's very bytes there; b.jpg's name holds other bytes of the same size.
    test::writeFile(target + QStringLiteral("/a.jpg"), a);
    test::writeFile(target + QStringLiteral("/b.jpg"), other);
    openOn(source);
    EXPECT_TRUE(
        line("forecastLine")->text().contains(QStringLiteral("同じ内容のファイルがあります")))
        << line("forecastLine")->text().toStdString();

    find<FileList>(QStringLiteral("filList"))->setCurrentRow(1);
    settle();
    EXPECT_FALSE(line("forecastLine")->text().contains(QStringLiteral("同じ内容")))
        << line("forecastLine")->text().toStdString();
    EXPECT_FALSE(line("forecastLine")->text().isEmpty());

    // The click still does what the mode says: the copy is numbered.
    find<FileList>(QStringLiteral("filList"))->setCurrentRow(0);
    settle();
    window->CopyCmd_Click(0);
    settle();
    // The number goes between stem and extension, so a.jpg becomes a0000.jpg. Equal content is
    // only announced; it does not make the click skip the copy.
    EXPECT_EQ(test::readFile(target + QStringLiteral("/a0000.jpg")), a);
}

}  // namespace
}  // namespace zubrik
