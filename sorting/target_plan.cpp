#include "sorting/target_plan.h"

#include "sorting/numbered_path.h"
#include "sorting/paths.h"

namespace zubrik {

namespace {

TargetPlan numbered(FileSystem& files, const QString& folder, const QString& name,
                    const NumberingLimits& numbering, int startAfter, const QString& ownPath) {
    const NumberedPath next = numberedPath(files, folder, name, numbering, startAfter);
    if (next.exhausted) return TargetPlan{TargetKind::NumbersRanOut, ownPath, -1};
    return TargetPlan{TargetKind::Numbered, next.path, next.number};
}

}  // namespace

TargetPlan planTarget(FileSystem& files, const QString& folder, const QString& sourceFolder,
                      const QString& name, bool overwrite, const NumberingLimits& numbering,
                      std::optional<int> takenNumber) {
    const QString ownPath = joinPath(folder, name);
    if (takenNumber) return numbered(files, folder, name, numbering, *takenNumber, ownPath);
    if (!files.exists(ownPath)) return TargetPlan{TargetKind::Free, ownPath, -1};
    if (!overwrite) return numbered(files, folder, name, numbering, -1, ownPath);
    // A file "replaced" by itself stays as it is.
    const bool same = files.isSameFile(joinPath(sourceFolder, name), ownPath);
    return TargetPlan{same ? TargetKind::SameFile : TargetKind::Replaced, ownPath, -1};
}

}  // namespace zubrik
