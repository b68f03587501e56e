// SPDX-License-Identifier: MIT
// The clash forecast that runs with every preview: one lstat per slot when the name is free,
// a few more when it is taken and the numbered name is worked out.
#include <QDir>
#include <QFile>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "bench/rows.h"
#include "sorting/clash_forecast.h"
#include "sorting/destinations.h"
#include "tests/support/real_platform.h"

namespace zubrik::bench {

namespace {

// Times forecastSlot over all the slots, once for a name free in each slot's folder and once for a
// name taken in each. addForecastRows prepares the folders, then runs both cases through one
// lambda that also checks every answer, so a fast but wrong forecast gives no figure.
constexpr int kRuns = 101;
constexpr double kBarMs = 1;

}  // namespace

void addForecastRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: clash forecast\n");
    RealPlatform platform;
    Destinations destinations;
    const QString source = folder + QStringLiteral("/forecast-source");
    bool made = QDir().mkpath(source);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const QString slotFolder = folder + QStringLiteral("/forecast-slot%1").arg(slot);
        made = made && QDir().mkpath(slotFolder);
        QFile taken(slotFolder + QStringLiteral("/taken.jpg"));
        // Opening for writing creates an empty file, which is enough to take the name. It closes
        // at the end of each pass.
        made = made && taken.open(QIODevice::WriteOnly);
        destinations.setFolder(slot, FileName::fromText(slotFolder));
    }
    const std::string name = "6 clash forecast, five slots";
    if (!made) {
        report.add(
            {name, "not measured", "the folders could not be made", "-", "< 1 ms", Holds::No});
        return;
    }
    const auto timeForecast = [&](const QString& picture, Clash expected, bool& right) {
        std::vector<double> times;
        times.reserve(kRuns);
        for (int run = 0; run < kRuns; ++run) {
            // One sample covers all the slots, so the 1 ms bar is for the five forecasts together.
            times.push_back(timeMs([&] {
                for (int slot = 0; slot < kSlotCount; ++slot) {
                    // The source folder stays empty: the forecasts are asked about names with no
                    // picture behind them.
                    const SlotForecast forecast =
                        forecastSlot(platform, destinations, slot, FileName::fromText(source),
                                     FileName::fromText(picture), false, {});
                    // The forecast is made before this test, so a wrong answer does not shorten
                    // the runs after it.
                    right = right && forecast.clash == expected;
                }
            }));
        }
        return median(times);
    };
    bool right = true;
    const double freeMs = timeForecast(QStringLiteral("free.jpg"), Clash::None, right);
    const double takenMs = timeForecast(QStringLiteral("taken.jpg"), Clash::Numbered, right);
    if (!right) {
        report.add({name, "not measured", "a forecast was wrong", "-", "< 1 ms", Holds::No});
        return;
    }
    report.add({name, "free " + formatMs(freeMs), "taken, numbered " + formatMs(takenMs), "-",
                "< 1 ms each", holdsIf(freeMs < kBarMs && takenMs < kBarMs)});
}

}  // namespace zubrik::bench
