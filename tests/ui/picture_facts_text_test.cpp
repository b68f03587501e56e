// SPDX-License-Identifier: MIT
// How a picture's facts read in the status area and in the detail.
#include <gtest/gtest.h>

#include "tests/support/printers.h"
#include "ui/picture_facts_text.h"

namespace zubrik {
namespace {

// A local time, so that the text does not depend on the machine's time zone.
const QDateTime kModified(QDate(2026, 11, 4), QTime(9, 5, 7));

// A record with size, dates, camera and exposure filled in, returned by value so that each test
// can reset fields on its own copy. The date taken (3 November, 14:22) and the file's time (4
// November, 09:05) differ on purpose: the expected text then shows which of the two was used.
PictureFacts camera() {
    PictureFacts facts;
    facts.pixelSize = QSize(6000, 4000);
    facts.fileBytes = 7'212'345;
    facts.modified = kModified;
    facts.dateTaken = QStringLiteral("2026:11:03 14:22:05");
    facts.make = QStringLiteral("Canon");
    facts.model = QStringLiteral("Canon EOS R6");
    facts.lens = QStringLiteral("RF50mm F1.8 STM");
    facts.exposureTime = ExifRational{1, 250};
    facts.fNumber = 2.8;
    facts.iso = 400;
    facts.focalLength = 50.0;
    facts.focalLength35mm = 50;
    return facts;
}

// One row of the table below: what only labels a failure, and line must match the joined text to
// the character, separators included.
struct LineCase {
    const char* what;
    PictureFacts facts;
    QString line;
};

TEST(PictureFactsText, TheLineLeavesOutWhatIsUnknown) {
    PictureFacts plain;
    plain.pixelSize = QSize(640, 480);
    plain.fileBytes = 51'200;
    plain.modified = kModified;
    PictureFacts noDate = camera();
    noDate.dateTaken.reset();
    PictureFacts bare = camera();
    bare.pixelSize.reset();
    bare.fileBytes.reset();
    bare.make.reset();
    bare.fNumber.reset();
    PictureFacts sizeOnly;
    sizeOnly.pixelSize = QSize(1, 1);
    const LineCase cases[] = {
        {"a camera's photo", camera(),
         QStringLiteral("1/250 s・f/2.8・ISO 400・50 mm・6000×4000・7.2 MB・2026-11-03 "
                        "14:22・Canon EOS R6")},
        {"no EXIF: the file's time", plain, QStringLiteral("640×480・51.2 KB・2026-11-04 09:05")},
        {"no date taken: the file's time stands in", noDate,
         QStringLiteral("1/250 s・f/2.8・ISO 400・50 mm・6000×4000・7.2 MB・2026-11-04 "
                        "09:05・Canon EOS R6")},
        {"gaps anywhere", bare,
         QStringLiteral("1/250 s・ISO 400・50 mm・2026-11-03 14:22・Canon EOS R6")},
        {"one fact", sizeOnly, QStringLiteral("1×1")},
        {"nothing known", PictureFacts{}, QString()},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(factsLine(c.facts), c.line);
    }
}

TEST(PictureFactsText, TheDetailLabelsEachFact) {
    // Unlike the line, the detail gives both dates, with seconds, and the exact byte count after
    // the rounded size. Shutter time, aperture and ISO share one row.
    EXPECT_EQ(factsDetail(camera()), QStringLiteral("画素数: 6000×4000\n"
                                                    "ファイルサイズ: 7.2 MB（7,212,345 バイト）\n"
                                                    "撮影日時: 2026-11-03 14:22:05\n"
                                                    "更新日時: 2026-11-04 09:05:07\n"
                                                    "カメラ: Canon EOS R6\n"
                                                    "レンズ: RF50mm F1.8 STM\n"
                                                    "露出: 1/250 s・f/2.8・ISO 400\n"
                                                    "焦点距離: 50 mm（35 mm 換算 50 mm）"));
    PictureFacts plain;
    // Below 1000 bytes the short size is already exact, so no byte count follows in brackets. The
    // exposure row likewise shrinks to the ISO alone.
    plain.fileBytes = 999;
    plain.modified = kModified;
    plain.iso = 100;
    EXPECT_EQ(factsDetail(plain), QStringLiteral("ファイルサイズ: 999 B\n"
                                                 "更新日時: 2026-11-04 09:05:07\n"
                                                 "露出: ISO 100"));
    PictureFacts equivalentOnly;
    // The 35 mm equivalent can be known without the real focal length; it then stands without the
    // brackets that camera() gives it.
    equivalentOnly.focalLength35mm = 28;
    EXPECT_EQ(factsDetail(equivalentOnly), QStringLiteral("焦点距離: 35 mm 換算 28 mm"));
    // QString compares null and empty as equal, so this accepts either; what matters is that no
    // label or line break appears.
    EXPECT_EQ(factsDetail(PictureFacts{}), QString());
}

TEST(PictureFactsText, FileSizesInDecimalUnits) {
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // Units step by 1000. Below 100 one decimal is kept unless it is zero, from 100 on there is
    // none. The pairs sit on the rounding edges: 99'949 is 99.949 and reads 99.9 KB, while 99'950
    // rounds up to 100 KB; 999'499 stays at 999 KB, while 999'500 would round to 1000 KB and so
    // moves up to 1 MB. TB is the last unit, hence 3000 TB.
    for (const Case& c : {Case{0, "0 B"}, Case{999, "999 B"}, Case{1000, "1 KB"},
                          Case{1234, "1.2 KB"}, Case{51'200, "51.2 KB"}, Case{99'949, "99.9 KB"},
                          Case{99'950, "100 KB"}, Case{999'499, "999 KB"}, Case{999'500, "1 MB"},
                          Case{7'212'345, "7.2 MB"}, Case{123'456'789, "123 MB"},
                          Case{4'700'000'000, "4.7 GB"}, Case{3'000'000'000'000'000, "3000 TB"}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(fileSizeText(c.bytes), QString::fromUtf8(c.text));
    }
}

TEST(PictureFactsText, ExposureTimesAsCamerasShowThem) {
    struct Case {
        ExifRational seconds;
        const char* text;
    };
    // A short time reads as one over a whole number: 3/1000 is 1/333.3 and becomes 1/333. Longer
    // ones do so only when the division comes out even: 2/10 gives 1/5, but 4/10 would be 1/2.5
    // and reads 0.4 s, and 3/10 reads 0.3 s although 1/3 is near. Zero must be caught before it is
    // turned into one over something.
    for (const Case& c : {
             Case{{1, 250}, "1/250 s"},
             Case{{10, 2500}, "1/250 s"},  // reduced
             Case{{1, 8000}, "1/8000 s"},
             Case{{1, 3}, "1/3 s"},
             Case{{10, 30}, "1/3 s"},
             Case{{4, 10}, "0.4 s"},
             Case{{3, 10}, "0.3 s"},
             Case{{2, 10}, "1/5 s"},
             Case{{3, 1000}, "1/333 s"},
             Case{{1, 1}, "1 s"},
             Case{{13, 10}, "1.3 s"},
             Case{{30, 1}, "30 s"},
             Case{{300, 10}, "30 s"},
             Case{{0, 1}, "0 s"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(exposureTimeText(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(PictureFactsText, ApertureAndFocalLength) {
    struct Case {
        double value;
        const char* fNumber;
        const char* focal;
    };
    // The same number goes through both functions because they round differently: 23.7 stays
    // f/23.7 but becomes 24 mm, and 0.71 keeps two decimals only as an aperture. 4.25 is exact in
    // binary, so it is a true tie and must go up to 4.3; rounding half to even would give 4.2.
    for (const Case& c :
         {Case{2.8, "f/2.8", "2.8 mm"}, Case{8, "f/8", "8 mm"}, Case{0.71, "f/0.71", "0.7 mm"},
          Case{5.6, "f/5.6", "5.6 mm"}, Case{22, "f/22", "22 mm"}, Case{4.25, "f/4.3", "4.3 mm"},
          Case{105, "f/105", "105 mm"}, Case{23.7, "f/23.7", "24 mm"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fNumberText(c.value), QString::fromUtf8(c.fNumber));
        EXPECT_EQ(focalLengthText(c.value), QString::fromUtf8(c.focal));
    }
}

TEST(PictureFactsText, TheCameraNamedOnce) {
    struct Case {
        const char* make;  // nullptr: unknown
        const char* model;
        const char* text;
    };
    // The make is put before the model unless the model already starts with it. That comparison
    // ignores case, and company words after the make's name neither hinder it nor appear in the
    // text.
    for (const Case& c : {
             Case{"Canon", "Canon EOS R6", "Canon EOS R6"},
             Case{"NIKON CORPORATION", "NIKON D850", "NIKON D850"},
             Case{"SONY", "ILCE-7M3", "SONY ILCE-7M3"},
             Case{"OLYMPUS IMAGING CORP.", "E-M5", "OLYMPUS E-M5"},
             Case{"FUJIFILM", "X-T4", "FUJIFILM X-T4"},
             Case{"Apple", "iPhone 15 Pro", "Apple iPhone 15 Pro"},
             Case{"samsung", "SAMSUNG SM-G991B", "SAMSUNG SM-G991B"},
             Case{"Panasonic", nullptr, "Panasonic"},
             Case{nullptr, "DMC-GH4", "DMC-GH4"},
             Case{nullptr, nullptr, ""},
         }) {
        SCOPED_TRACE(c.text);
        PictureFacts facts;
        // A null pointer leaves the field unset. Converting it anyway would store an empty string,
        // which is a present value and not an unknown one.
        if (c.make) facts.make = QString::fromUtf8(c.make);
        if (c.model) facts.model = QString::fromUtf8(c.model);
        EXPECT_EQ(cameraText(facts), QString::fromUtf8(c.text));
    }
}

TEST(PictureFactsText, TheDateAsWrittenWhenItIsInNoKnownForm) {
    struct Case {
        const char* written;
        const char* shortText;
        const char* longText;
    };
    // Colons, slashes and hyphens are accepted between the date parts, and a T before the time.
    // Missing parts are not made up: without seconds the long form ends at the minute, and a date
    // alone stays a date. Month 13 or hour 25 makes the whole text unreadable as a date, so it
    // comes back unchanged in both forms.
    for (const Case& c : {
             Case{"2026:11:03 14:22:05", "2026-11-03 14:22", "2026-11-03 14:22:05"},
             Case{"2026/11/03 14:22", "2026-11-03 14:22", "2026-11-03 14:22"},
             Case{"2026-11-03T14:22:05", "2026-11-03 14:22", "2026-11-03 14:22:05"},
             Case{"2026:11:03", "2026-11-03", "2026-11-03"},
             Case{"2026:13:03 14:22:05", "2026:13:03 14:22:05", "2026:13:03 14:22:05"},
             Case{"2026:11:03 25:22:05", "2026:11:03 25:22:05", "2026:11:03 25:22:05"},
             Case{"3 Nov 2026", "3 Nov 2026", "3 Nov 2026"},
         }) {
        SCOPED_TRACE(c.written);
        const QString written = QString::fromUtf8(c.written);
        // The flag asks for seconds; it makes no difference to text that is handed back as
        // written.
        EXPECT_EQ(dateTakenText(written, false), QString::fromUtf8(c.shortText));
        EXPECT_EQ(dateTakenText(written, true), QString::fromUtf8(c.longText));
    }
}

}  // namespace
}  // namespace zubrik
