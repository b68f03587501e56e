#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sorting/clash_forecast.h"
#include "sorting/destinations.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

struct ForecastCase {
    const char* what;
    QString name;
    QStringList takenInSlot;
    bool overwrite;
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
    const QString source = root.filePath(QStringLiteral("source"));
    const QString slot = c.slotIsSource ? source : root.filePath(QStringLiteral("slot"));
    ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(slot));
    test::writeFile(source + QLatin1Char('/') + c.name, "picture");
    for (const QString& taken : c.takenInSlot)
        test::writeFile(slot + QLatin1Char('/') + taken, "x");
    Destinations destinations;
    if (c.slotHasFolder) destinations.setFolder(3, slot);
    RecordingPlatform platform;

    const SlotForecast forecast =
        forecastSlot(platform, destinations, 3, source, c.name, c.overwrite, NumberingLimits{});
    EXPECT_EQ(forecast.clash, c.clash);
    EXPECT_EQ(forecast.targetName, c.targetName);
    EXPECT_EQ(platform.calls(Operation::Exists), c.lstats);
}

const QString kName = QStringLiteral("IMG_0003.jpg");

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

}  // namespace
}  // namespace zubrik
