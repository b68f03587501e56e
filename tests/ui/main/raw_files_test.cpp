// SPDX-License-Identifier: MIT
// The edit menu's option that sends RAW and XMP files with their picture, and lists a RAW file
// that has no JPEG of its own, previewed from the JPEG in it, through the window.
#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QMenu>

#include "tests/support/exif_bytes.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/picture_box.h"
#include "ui/controls/slot_cue.h"

namespace zubrik {
namespace {

using namespace test;

const QString kFaulty = QStringLiteral("イメージファイルが異常です");
const QRgb kRed = qRgb(220, 30, 40);

QByteArray solidJpeg(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
    return bytes;
}

// A camera's RAW file: IFD0 a reduced copy whose JPEG is `preview` (none when empty), the
// shot's facts in its Exif IFD, then the raw data.
QByteArray rawFile(const QByteArray& preview, std::uint32_t previewLength) {
    const TiffOrder order = TiffOrder::Intel;
    TiffFile file;
    FileIfd ifd0{{plain(longEntry(kTagNewSubfileType, 1, order)),
                  plain(asciiEntry(kTagMake, "NIKON CORPORATION", order)),
                  plain(asciiEntry(kTagModel, "NIKON Z 6", order)), ifdOffsets(kTagExifIfd, {1})},
                 -1};
    if (!preview.isEmpty()) {
        ifd0.entries.push_back(blobOffset(kTagJpegOffset, 0));
        ifd0.entries.push_back(plain(longEntry(kTagJpegLength, previewLength, order)));
    }
    const FileIfd exif{{plain(shortEntry(kTagIsoSpeedRatings, 400, order))}, -1};
    file.ifds = {ifd0, exif};
    file.blobs = {preview, someBytes(2048, 3)};
    return tiffFile(file);
}
QByteArray rawFile(const QByteArray& preview) {
    return rawFile(preview, std::uint32_t(preview.size()));
}
QByteArray goodRaw() { return rawFile(solidJpeg(240, 160, kRed)); }

bool near(QRgb pixel, QRgb colour) {
    return qAbs(qRed(pixel) - qRed(colour)) < 30 && qAbs(qGreen(pixel) - qGreen(colour)) < 30 &&
           qAbs(qBlue(pixel) - qBlue(colour)) < 30;
}

class RawFilesTest : public SortingWindowTest {
protected:
    QAction* companionsItem() { return find<QAction>(QStringLiteral("M_Edit_Companions")); }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    PictureBox* preview() { return find<PictureBox>(QStringLiteral("Picture1")); }
    QString facts() { return find<QLabel>(QStringLiteral("factsLine"))->text(); }
    QString status() { return find<QLabel>(QStringLiteral("statusLine"))->text(); }
    void put(const QString& name, const QByteArray& bytes) {
        writeFile(source + QLatin1Char('/') + name, bytes);
    }
    void setOption(bool on) {
        if (companionsItem()->isChecked() != on) companionsItem()->trigger();
        settle();
        EXPECT_TRUE(filesListed());
        settle();
    }
    void openSource() {
        settle();
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        ASSERT_TRUE(filesListed());
        settle();
    }
    QStringList lines() {
        QStringList shown;
        FileList* list = files();
        for (int i = 0; i < list->listCount(); ++i) shown << list->fileNameAt(i).shown();
        return shown;
    }
    QString selectedName() { return files()->fileName().shown(); }
    // The picture on screen is the selected line's, whole.
    void expectShown(QRgb colour) {
        EXPECT_TRUE(window->state().picLoaded);
        EXPECT_TRUE(preview()->isVisible());
        const QImage shown = preview()->picture();
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(near(shown.pixel(shown.width() / 2, shown.height() / 2), colour));
    }
};

TEST_F(RawFilesTest, TheEditMenuHasTheCompanionsOptionOffAtStart) {
    open();
    QAction* item = companionsItem();
    ASSERT_NE(item, nullptr);
    auto* edit = find<QMenu>(QStringLiteral("M_Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->actions().contains(item));
    EXPECT_EQ(item->text(), QStringLiteral("RAW・XMPも一緒に送る(&R)"));
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(window->session().withCompanions());
    // Each switch is the session's at once.
    for (const bool on : {true, false, true}) {
        item->trigger();
        settle();
        EXPECT_EQ(item->isChecked(), on);
        EXPECT_EQ(window->session().withCompanions(), on);
    }
}

TEST_F(RawFilesTest, TheListFollowsTheOptionKeepingTheSelectedFile) {
    writePicture(source + QStringLiteral("/IMG_0001.JPG"), 30, 20, "JPEG");
    put(QStringLiteral("IMG_0001.CR2"), goodRaw());
    put(QStringLiteral("IMG_0002.NEF"), goodRaw());
    put(QStringLiteral("IMG_0002.xmp"), "<x:xmpmeta/>");
    writePicture(source + QStringLiteral("/img_0003.jpg"), 30, 20, "JPEG");
    put(QStringLiteral("img_0003.ARW"), goodRaw());
    // Its base in another case: another shot, a line of its own.
    put(QStringLiteral("IMG_0003.NEF"), goodRaw());
    // The list shows no .jpeg: this one stands for no shot, and its RAW file is a line.
    writePicture(source + QStringLiteral("/IMG_0004.jpeg"), 30, 20, "JPEG");
    put(QStringLiteral("IMG_0004.DNG"), goodRaw());
    put(QStringLiteral("notes.txt"), "keep");
    const QStringList off = {QStringLiteral("IMG_0001.JPG"), QStringLiteral("img_0003.jpg")};
    const QStringList on = {QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.NEF"),
                            QStringLiteral("img_0003.jpg"), QStringLiteral("IMG_0003.NEF"),
                            QStringLiteral("IMG_0004.DNG")};
    open();
    openSource();
    EXPECT_EQ(lines(), off);
    struct Step {
        const char* what;
        bool option;
        QString select;  // the line the user selects first; empty: none
        QStringList lines;
        QString selected;  // afterwards
    };
    const std::vector<Step> steps = {
        {"on, a JPEG selected", true, QStringLiteral("img_0003.jpg"), on,
         QStringLiteral("img_0003.jpg")},
        {"off, a JPEG selected", false, QStringLiteral("IMG_0001.JPG"), off,
         QStringLiteral("IMG_0001.JPG")},
        {"on again", true, {}, on, QStringLiteral("IMG_0001.JPG")},
        // Gone with its line: the line now in its place.
        {"off, a RAW file selected", false, QStringLiteral("IMG_0002.NEF"), off,
         QStringLiteral("img_0003.jpg")},
        {"on, its place kept", true, QStringLiteral("img_0003.jpg"), on,
         QStringLiteral("img_0003.jpg")},
        {"off, the last RAW file selected", false, QStringLiteral("IMG_0004.DNG"), off,
         QStringLiteral("img_0003.jpg")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.select.isEmpty()) {
            const int line = files()->lineOf(
                FileName::fromText(source + QLatin1Char('/') + step.select).lastPart());
            ASSERT_GE(line, 0);
            files()->setCurrentRow(line);  // as the user's arrow key does
            settle();
            EXPECT_TRUE(window->state().picLoaded);
        }
        setOption(step.option);
        EXPECT_EQ(lines(), step.lines);
        EXPECT_EQ(selectedName(), step.selected);
        // What is selected is on screen.
        EXPECT_TRUE(window->state().picLoaded);
        EXPECT_TRUE(preview()->isVisible());
    }
    EXPECT_TRUE(platform.messages.isEmpty());
}

// What the list hides is what goes with the JPEG that stands for it, and nothing else is hidden.
TEST_F(RawFilesTest, ARawFileTheListLeavesOutGoesWithItsJpeg) {
    writePicture(source + QStringLiteral("/IMG_0001.JPG"), 30, 20, "JPEG");
    const QByteArray raw = goodRaw();
    put(QStringLiteral("IMG_0001.cr2"), raw);
    writePicture(source + QStringLiteral("/img_0002.jpg"), 30, 20, "JPEG");
    put(QStringLiteral("IMG_0002.CR2"), raw);
    open();
    chooseSlotFolder(0, target);
    setOption(true);
    openSource();
    ASSERT_EQ(lines(), QStringList({QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.CR2"),
                                    QStringLiteral("img_0002.jpg")}));
    ASSERT_EQ(selectedName(), QStringLiteral("IMG_0001.JPG"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
    settle();
    EXPECT_EQ(readFile(target + QStringLiteral("/IMG_0001.cr2")), raw);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/IMG_0002.CR2")));
}

// A RAW file's name taken in the slot, its JPEG's free: numbered together with overwrite off,
// and with it on the cue and the forecast line tell the RAW file there is replaced.
TEST_F(RawFilesTest, ACompanionsNameTakenInTheSlotIsCued) {
    struct Case {
        const char* what;
        bool overwrite;
        CueKind kind;
        QString said;
    };
    const std::vector<Case> cases{
        {"overwrite off", false, CueKind::Numbered, QStringLiteral("として")},
        {"overwrite on", true, CueKind::Replaced,
         QStringLiteral("同じ名前の IMG_0001.cr2 を上書きします（元のファイルはごみ箱へ")},
    };
    writePicture(source + QStringLiteral("/IMG_0001.JPG"), 30, 20, "JPEG");
    put(QStringLiteral("IMG_0001.cr2"), goodRaw());
    writeFile(target + QStringLiteral("/IMG_0001.cr2"), "taken");
    open();
    chooseSlotFolder(0, target);
    setOption(true);
    openSource();
    ASSERT_EQ(selectedName(), QStringLiteral("IMG_0001.JPG"));
    auto* cue = find<SlotCue>(QStringLiteral("CopyCue(0)"));
    auto* forecast = find<QLabel>(QStringLiteral("forecastLine"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (window->session().overwrite() != c.overwrite) {
            QTest::mouseClick(find<QWidget>(QStringLiteral("Label2")), Qt::LeftButton);
        }
        waitFor([&] { return window->settled() && window->session().overwrite() == c.overwrite; },
                "the cue looked at");
        EXPECT_EQ(cue->kinds(), QList<CueKind>{c.kind});
        EXPECT_TRUE(forecast->text().contains(c.said)) << forecast->text().toStdString();
        EXPECT_TRUE(cue->toolTip().contains(c.said)) << cue->toolTip().toStdString();
    }
}

TEST_F(RawFilesTest, ARawFileAloneIsPreviewedFromItsJpegWithItsFactsAndSentLikeAPicture) {
    const QByteArray raw = goodRaw();
    put(QStringLiteral("DSC_0001.NEF"), raw);
    open();
    chooseSlotFolder(0, target);
    setOption(true);
    openSource();
    ASSERT_EQ(lines(), QStringList{QStringLiteral("DSC_0001.NEF")});
    EXPECT_EQ(selectedName(), QStringLiteral("DSC_0001.NEF"));
    expectShown(kRed);
    // Fitted as the preview's own 240 x 160.
    EXPECT_EQ(preview()->size(), QSize(273, 182));
    for (const QString& part :
         {QStringLiteral("240×160"), QStringLiteral("NIKON Z 6"), QStringLiteral("ISO 400")}) {
        EXPECT_TRUE(facts().contains(part))
            << part.toStdString() << " in " << facts().toStdString();
    }
    QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
    settle();
    EXPECT_EQ(readFile(target + QStringLiteral("/DSC_0001.NEF")), raw);
    EXPECT_EQ(readFile(source + QStringLiteral("/DSC_0001.NEF")), raw);
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(RawFilesTest, ARawFileWhosePreviewIsMissingOrDamagedIsAFaultyPicture) {
    const QByteArray jpeg = solidJpeg(240, 160, kRed);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"no preview", rawFile({})},
        {"its length runs past the end", rawFile(jpeg, 0x7FFFFFF0U)},
        {"no JPEG where the preview is", rawFile(someBytes(4000, 9))},
        {"the JPEG cut before its frame", rawFile(jpeg.left(20))},
        {"noise", someBytes(8000, 4)},
        {"empty", {}},
    };
    open();
    chooseSlotFolder(0, target);
    setOption(true);
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own, beside a picture that shows: the faulty one is chosen by the user.
        source = path(QStringLiteral("case%1").arg(++i));
        ASSERT_TRUE(QDir().mkpath(source));
        const QString name = QStringLiteral("DSC_0002.NEF");
        put(QStringLiteral("DSC_0001.NEF"), goodRaw());
        put(name, c.bytes);
        openSource();
        expectShown(kRed);
        platform.messages.clear();
        files()->setCurrentRow(1);  // as the user's arrow key does
        settle();
        ASSERT_EQ(selectedName(), name);
        EXPECT_EQ(platform.messages, QStringList{kFaulty});
        EXPECT_FALSE(window->state().picLoaded);
        EXPECT_FALSE(preview()->isVisible());
        EXPECT_TRUE(status().contains(name)) << status().toStdString();
        // Nothing that is not shown is sent.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
        settle();
        EXPECT_FALSE(QFile::exists(target + QLatin1Char('/') + name));
        EXPECT_EQ(platform.messages, QStringList{kFaulty});
    }
}

}  // namespace
}  // namespace zubrik
