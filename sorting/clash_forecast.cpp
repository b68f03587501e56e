// SPDX-License-Identifier: MIT
#include "sorting/clash_forecast.h"

#include "sorting/destinations.h"
#include "sorting/target_plan.h"

namespace zubrik {

SlotForecast forecastSlot(FileSystem& files, const Destinations& destinations, int slot,
                          const FileName& sourceFolder, const FileName& name, bool overwrite,
                          const NumberingLimits& numbering) {
    SlotForecast forecast;
    forecast.targetName = name;
    if (!destinations.hasFolder(slot) || name.isEmpty()) return forecast;
    const TargetPlan plan =
        planTarget(files, destinations.folder(slot), sourceFolder, name, overwrite, numbering);
    switch (plan.kind) {
        case TargetKind::Free:
        case TargetKind::SameFile:
            break;
        case TargetKind::Replaced:
            forecast.trash = plan.trash;
            forecast.clash =
                plan.trash == TrashCheck::Keeps ? Clash::Replaced : Clash::ReplacedNotKept;
            break;
        case TargetKind::NumbersRanOut:
            forecast.clash = Clash::NumbersRanOut;
            break;
        case TargetKind::Numbered:
            forecast.clash = Clash::Numbered;
            forecast.targetName = plan.path.lastPart();
            break;
    }
    return forecast;
}

}  // namespace zubrik
