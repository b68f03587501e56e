#include "sorting/clash_forecast.h"

#include "sorting/destinations.h"
#include "sorting/numbered_path.h"
#include "sorting/paths.h"

namespace zubrik {

SlotForecast forecastSlot(FileSystem& files, const Destinations& destinations, int slot,
                          const QString& sourceFolder, const QString& name, bool overwrite,
                          const NumberingLimits& numbering) {
    SlotForecast forecast;
    forecast.targetName = name;
    if (!destinations.hasFolder(slot) || name.isEmpty()) return forecast;
    const QString folder = destinations.folder(slot);
    const QString target = joinPath(folder, name);
    if (!files.exists(target)) return forecast;
    if (overwrite) {
        // A file "replaced" by itself stays as it is.
        if (!files.isSameFile(joinPath(sourceFolder, name), target))
            forecast.clash = Clash::Replaced;
        return forecast;
    }
    const NumberedPath numbered = numberedPath(files, folder, name, numbering);
    if (numbered.exhausted) {
        forecast.clash = Clash::NumbersRanOut;
        return forecast;
    }
    forecast.clash = Clash::Numbered;
    forecast.targetName = numbered.path.mid(numbered.path.lastIndexOf(QLatin1Char('/')) + 1);
    return forecast;
}

}  // namespace zubrik
