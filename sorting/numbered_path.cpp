// SPDX-License-Identifier: MIT
#include "sorting/numbered_path.h"

namespace zubrik {

// Fits the core's numberedTarget(), which works on std::string, to FileName. This overload makes
// file existence the test for a taken name and passes it to the other one, which converts the
// names, the candidates and the result.
NumberedPath numberedPath(FileSystem& files, const FileName& folder, const FileName& name,
                          const NumberingLimits& limits, int startAfter) {
    return numberedPath([&files](const FileName& path) { return files.exists(path); }, folder, name,
                        limits, startAfter);
}

NumberedPath numberedPath(const NameTaken& taken, const FileName& folder, const FileName& name,
                          const NumberingLimits& limits, int startAfter) {
    const NumberedTarget target = numberedTarget(
        name.toStdString(), folder.toStdString(),
        [&taken](const std::string& candidate) {
            return taken(FileName::fromStdString(candidate));
        },
        limits, startAfter);
    NumberedPath numbered;
    numbered.exhausted = target.exhausted;
    // The path stays empty when the numbers ran out, so look at exhausted before using it.
    if (!target.exhausted) numbered.path = FileName::fromStdString(target.path);
    numbered.number = target.number;
    return numbered;
}

}  // namespace zubrik
