// SPDX-License-Identifier: MIT
#include "sorting/numbered_path.h"

namespace zubrik {

NumberedPath numberedPath(FileSystem& files, const FileName& folder, const FileName& name,
                          const NumberingLimits& limits, int startAfter) {
    const NumberedTarget target = numberedTarget(
        name.toStdString(), folder.toStdString(),
        [&files](const std::string& candidate) {
            return files.exists(FileName::fromStdString(candidate));
        },
        limits, startAfter);
    NumberedPath numbered;
    numbered.exhausted = target.exhausted;
    if (!target.exhausted) numbered.path = FileName::fromStdString(target.path);
    numbered.number = target.number;
    return numbered;
}

}  // namespace zubrik
