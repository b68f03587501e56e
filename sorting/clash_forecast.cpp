// SPDX-License-Identifier: MIT
#include "sorting/clash_forecast.h"

#include "sorting/destinations.h"
#include "sorting/target_plan.h"

namespace zubrik {

// Predicts what filing a picture into a slot would do, by asking planTarget and translating its
// plan into a clash, a name and a trash state. This overload answers a slot without a folder, or
// an empty name, with no clash; otherwise it wraps the file system in two callables and leaves the
// work to the other overload.
SlotForecast forecastSlot(FileSystem& files, const Destinations& destinations, int slot,
                          const FileName& sourceFolder, const FileName& name, bool overwrite,
                          const NumberingLimits& numbering) {
    if (!destinations.hasFolder(slot) || name.isEmpty()) {
        SlotForecast none;
        none.targetName = name;
        return none;
    }
    return forecastSlot([&files](const FileName& path) { return files.exists(path); },
                        [&files](const FileName& source, const FileName& target) {
                            return lookAtReplace(files, source, target);
                        },
                        destinations.folder(slot), sourceFolder, name, overwrite, numbering);
}

SlotForecast forecastSlot(const NameTaken& taken, const LookAtReplace& look, const FileName& folder,
                          const FileName& sourceFolder, const FileName& name, bool overwrite,
                          const NumberingLimits& numbering) {
    SlotForecast forecast;
    forecast.targetName = name;
    if (name.isEmpty()) return forecast;
    const TargetPlan plan =
        planTarget(taken, look, folder, sourceFolder, name, overwrite, numbering);
    switch (plan.kind) {
        case TargetKind::Free:
        case TargetKind::SameFile:
            break;
        case TargetKind::Replaced:
            // Tested before plan.trash is used: forecast.trash then stays at its default, Keeps,
            // which promises nothing, so clash has to be read first.
            if (plan.unchecked) {
                forecast.clash = Clash::ReplacedUnchecked;
                break;
            }
            forecast.trash = plan.trash;
            // Every trash result other than Keeps counts as losing the old file.
            forecast.clash =
                plan.trash == TrashCheck::Keeps ? Clash::Replaced : Clash::ReplacedNotKept;
            break;
        case TargetKind::NumbersRanOut:
            forecast.clash = Clash::NumbersRanOut;
            break;
        case TargetKind::Numbered:
            forecast.clash = Clash::Numbered;
            // Only a numbered plan changes the name; the other kinds keep the one asked for.
            forecast.targetName = plan.path.lastPart();
            break;
    }
    return forecast;
}

}  // namespace zubrik
