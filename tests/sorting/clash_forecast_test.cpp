// SPDX-License-Identifier: MIT
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sorting/clash_forecast.h"
#include "sorting/destinations.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

// Checks what a slot's button is forecast to do with a picture, and what the forecast costs in
// file system calls, without transferring anything. The table test builds real folders for each
// case, asks for one forecast through a recording platform and compares the clash, the target name
// and the number of existence checks. A separate test covers the trash: it asks for the same
// overwrite again and again while the trash changes underneath, so its steps depend on their
// order.
struct ForecastCase {
    const char* what;
    QString name;
    QStringList takenInSlot;
    bool overwrite;
    // The slot is then the source folder itself, so the picture's name is taken there even with
    // takenInSlot empty.
    bool slotIsSource;
    bool slotHasFolder;
    Clash clash;
    QString targetName;
    // The cost of the forecast; numbering asks for the name's own number once more, as the
    // transfer does.
    int lstats;
};

std::ostream& operator<<(std::ostream& out, const ForecastCase& c) { return out << c.what; }

// One case for each thing a cue can say; the numbering rule itself is the target plan's.
class ClashForecastTest : public ::testing::TestWithParam<ForecastCase> {};

TEST_P(ClashForecastTest, SaysWhatTheButtonWouldDo) {
    const ForecastCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const FileName source = test::pathIn(root, QStringLiteral("source"));
    const FileName slot = c.slotIsSource ? source : test::pathIn(root, QStringLiteral("slot"));
    ASSERT_TRUE(test::makeFolder(source));
    if (!c.slotIsSource) {
        ASSERT_TRUE(test::makeFolder(slot));
    }
    const FileName name = FileName::fromText(c.name);
    test::writeFile(source.joined(name), "picture");
    for (const QString& taken : c.takenInSlot)
        test::writeFile(slot.joined(FileName::fromText(taken)), "x");
    Destinations destinations;
    // Without this the folder still exists on disk, but slot 3 has none assigned, and the forecast
    // must not look at the disk for it.
    if (c.slotHasFolder) destinations.setFolder(3, slot);
    // Created after the files are written, and they are written without it, so its count holds the
    // forecast's own calls alone.
    RecordingPlatform platform;

    const SlotForecast forecast =
        forecastSlot(platform, destinations, 3, source, name, c.overwrite, NumberingLimits{});
    EXPECT_EQ(forecast.clash, c.clash);
    EXPECT_EQ(forecast.targetName.toStdString(), c.targetName.toStdString());
    EXPECT_EQ(platform.calls(Operation::Exists), c.lstats);
}

const QString kName = QStringLiteral("IMG_0003.jpg");

// The three flags in a row are overwrite, slotIsSource and slotHasFolder. For the taken
// IMG_0003.jpg the 3 lstats are the name itself, number 0003 once more, and 0004, which is free.
// For p9990.jpg they stop at 2, the name and its own number again: no further number is tried, and
// the target name stays as it was. With overwrite the first look is enough, so the cost is 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ClashForecastTest,
    ::testing::Values(
        ForecastCase{
            "a free name costs one lstat", kName, {}, false, false, true, Clash::None, kName, 1},
        ForecastCase{"a taken name gets the next number",
                     kName,
                     {kName},
                     false,
                     false,
                     true,
                     Clash::Numbered,
                     QStringLiteral("IMG_0004.jpg"),
                     3},
        ForecastCase{"overwrite replaces a taken name",
                     kName,
                     {kName},
                     true,
                     false,
                     true,
                     Clash::Replaced,
                     kName,
                     1},
        ForecastCase{"overwrite onto itself changes nothing",
                     kName,
                     {},
                     true,
                     true,
                     true,
                     Clash::None,
                     kName,
                     1},
        ForecastCase{"no free number is said so",
                     QStringLiteral("p9990.jpg"),
                     {QStringLiteral("p9990.jpg")},
                     false,
                     false,
                     true,
                     Clash::NumbersRanOut,
                     QStringLiteral("p9990.jpg"),
                     2},
        ForecastCase{"a slot without a folder costs nothing",
                     kName,
                     {},
                     false,
                     false,
                     false,
                     Clash::None,
                     kName,
                     0}));

// The home trash's files folder is a link planted elsewhere: the trash cannot keep the file the
// overwrite would replace, and the forecast says so before the click.
TEST(ClashForecast, AReplaceTheTrashCannotKeepIsToldApart) {
    QTemporaryDir root;
    QTemporaryDir dataHome;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(root.isValid() && dataHome.isValid() && elsewhere.isValid());
    // The variable belongs to the whole process, so the old value is kept here and put back at the
    // end for the tests that follow.
    const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    ASSERT_TRUE(test::makeFolder(test::pathIn(dataHome, QStringLiteral("Trash"))));
    const FileName source = test::pathIn(root, QStringLiteral("source"));
    const FileName slot = test::pathIn(root, QStringLiteral("slot"));
    ASSERT_TRUE(test::makeFolder(source) && test::makeFolder(slot));
    const FileName name = FileName::fromText(kName);
    test::writeFile(source.joined(name), "picture");
    test::writeFile(slot.joined(name), "old");
    Destinations destinations;
    destinations.setFolder(3, slot);
    RecordingPlatform platform;

    // The control: with a plain Trash folder the replaced file is kept, so the different answer
    // below comes from the link alone.
    const SlotForecast kept =
        forecastSlot(platform, destinations, 3, source, name, true, NumberingLimits{});
    EXPECT_EQ(kept.clash, Clash::Replaced);
    EXPECT_EQ(kept.trash, TrashCheck::Keeps);

    test::makeSymlink(test::pathIn(elsewhere),
                      test::pathIn(dataHome, QStringLiteral("Trash/files")));
    // The same call with the same files. The target name is still the picture's own, since the
    // overwrite would go ahead; only the fate of the old file differs.
    const SlotForecast lost =
        forecastSlot(platform, destinations, 3, source, name, true, NumberingLimits{});
    EXPECT_EQ(lost.clash, Clash::ReplacedNotKept);
    EXPECT_EQ(lost.trash, TrashCheck::NoTrash);
    EXPECT_EQ(lost.targetName, name);
    // Without overwrite nothing is replaced, whatever the trash.
    EXPECT_EQ(forecastSlot(platform, destinations, 3, source, name, false, NumberingLimits{}).clash,
              Clash::Numbered);

    // The link is still in place, so the change from NoTrash to NoRoom shows that the staged
    // disk-full error decides the answer.
    platform.failWith(Operation::CanKeepInTrash, ErrorNumber::DiskFull);
    EXPECT_EQ(forecastSlot(platform, destinations, 3, source, name, true, NumberingLimits{}).trash,
              TrashCheck::NoRoom);
    qputenv("XDG_DATA_HOME", previousHome);
}

}  // namespace
}  // namespace zubrik
