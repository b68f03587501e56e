#include "sorting/numbered_path.h"

#include "platform/file_names.h"

namespace zubrik {

NumberedPath numberedPath(FileSystem& files, const QString& folder, const QString& name,
                          const NumberingLimits& limits, int startAfter) {
    const NumberedTarget target = numberedTarget(
        bytesOfName(name).toStdString(), bytesOfName(folder).toStdString(),
        [&files](const std::string& candidate) { return files.exists(nameFromBytes(candidate)); },
        limits, startAfter);
    NumberedPath numbered;
    numbered.exhausted = target.exhausted;
    if (!target.exhausted) numbered.path = nameFromBytes(target.path);
    numbered.number = target.number;
    return numbered;
}

}  // namespace zubrik
