// SPDX-License-Identifier: MIT
#include "sorting/target_plan.h"

#include "sorting/numbered_path.h"

namespace zubrik {

namespace {

// Picks the path a file gets in a folder and copies nothing itself. The overload taking a
// FileSystem wraps its lookups as two callbacks and hands them to the other, which holds the
// rules, so a plan from the disk and one from known names follow the same order: a number already
// lost, a free name, numbering, then replacing. When the numbers run out, the plan carries the
// file's own path and -1.
TargetPlan numbered(const NameTaken& taken, const FileName& folder, const FileName& name,
                    const NumberingLimits& numbering, int startAfter, const FileName& ownPath) {
    const NumberedPath next = numberedPath(taken, folder, name, numbering, startAfter);
    if (next.exhausted) return TargetPlan{TargetKind::NumbersRanOut, ownPath, -1};
    return TargetPlan{TargetKind::Numbered, next.path, next.number};
}

}  // namespace

ReplaceFinding lookAtReplace(FileSystem& files, const FileName& source, const FileName& target) {
    ReplaceFinding finding;
    finding.sameFile = files.isSameFile(source, target);
    if (!finding.sameFile) finding.trash = files.canKeepInTrash(target);
    return finding;
}

TargetPlan planTarget(FileSystem& files, const FileName& folder, const FileName& sourceFolder,
                      const FileName& name, bool overwrite, const NumberingLimits& numbering,
                      std::optional<int> takenNumber) {
    return planTarget([&files](const FileName& path) { return files.exists(path); },
                      [&files](const FileName& source, const FileName& target) {
                          return lookAtReplace(files, source, target);
                      },
                      folder, sourceFolder, name, overwrite, numbering, takenNumber);
}

TargetPlan planTarget(const NameTaken& taken, const LookAtReplace& look, const FileName& folder,
                      const FileName& sourceFolder, const FileName& name, bool overwrite,
                      const NumberingLimits& numbering, std::optional<int> takenNumber) {
    const FileName ownPath = folder.joined(name);
    // Comes before the overwrite test, so a retry is numbered even with overwrite on. With
    // takenNumber 4 the search starts after 4; with -1 it starts as for a first numbering.
    if (takenNumber) return numbered(taken, folder, name, numbering, *takenNumber, ownPath);
    if (!taken(ownPath)) return TargetPlan{TargetKind::Free, ownPath, -1};
    if (!overwrite) return numbered(taken, folder, name, numbering, -1, ownPath);
    const ReplaceFinding finding = look(sourceFolder.joined(name), ownPath);
    if (!finding.known) {
        // The kind is settled by the taken name alone; trash keeps its default, which means
        // nothing while unchecked is set. A look through lookAtReplace leaves known true and does
        // not end here.
        TargetPlan plan{TargetKind::Replaced, ownPath, -1};
        plan.unchecked = true;
        return plan;
    }
    // A file "replaced" by itself stays as it is.
    if (finding.sameFile) return TargetPlan{TargetKind::SameFile, ownPath, -1};
    return TargetPlan{TargetKind::Replaced, ownPath, -1, finding.trash};
}

}  // namespace zubrik
