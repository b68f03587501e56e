#include "sorting/transfer.h"

#include "sorting/destinations.h"
#include "sorting/numbered_path.h"
#include "sorting/paths.h"

namespace zubrik {

namespace {

// The first free numbered target after number; false when the numbers ran out.
bool numberTarget(FileSystem& files, const TransferRequest& request, const QString& folder,
                  QString& path, int& number) {
    const NumberedPath target =
        numberedPath(files, folder, request.name, request.numbering, number);
    if (target.exhausted) return false;
    path = target.path;
    number = target.number;
    return true;
}

}  // namespace

TransferOutcome transferFile(FileSystem& files, const Destinations& destinations,
                             const TransferRequest& request) {
    TransferOutcome outcome;
    const QString folder = destinations.folder(request.slot);
    outcome.sourcePath = joinPath(request.sourceFolder, request.name);
    outcome.finalPath = joinPath(folder, request.name);
    const auto ranOut = [&outcome] {
        outcome.result = TransferResult::NumbersRanOut;
        return outcome;
    };

    if (!request.overwrite && files.exists(outcome.finalPath) &&
        !numberTarget(files, request, folder, outcome.finalPath, outcome.number)) {
        return ranOut();
    }
    if (files.isSameFile(outcome.sourcePath, outcome.finalPath)) {
        outcome.result = TransferResult::SameFile;
        return outcome;
    }
    const FileIdentity old = request.overwrite ? files.identify(outcome.finalPath) : FileIdentity{};
    const bool wasTaken = old.exists;
    // Only a file holds something to keep: a FIFO under the name is replaced as before.
    if (old.kind == FileIdentity::Kind::File || old.kind == FileIdentity::Kind::Link) {
        const TrashResult kept = files.keepInTrash(outcome.finalPath);
        outcome.trashed = kept.trashed;
        outcome.trashError = kept.error;
    }

    const ErrorNumber cleared = files.clearAttributes(outcome.finalPath);
    outcome.attributesNotCleared =
        cleared != ErrorNumber::Success && cleared != ErrorNumber::FileNotFound;
    if (outcome.attributesNotCleared && request.attributesNotCleared) {
        request.attributesNotCleared();
    }
    const QString clearedPath = outcome.finalPath;
    // When numbering, a name that was free when checked may be taken before the file gets
    // there; it is never replaced, the next number is taken instead. An overwrite is told
    // FileAlreadyExists for another picture whose name differs in letter case only (on a
    // memory card): that one is numbered as well.
    const ReplaceMode mode = request.overwrite ? ReplaceMode::Replace : ReplaceMode::NeverReplace;
    for (;;) {
        outcome.error = request.move ? files.moveFile(outcome.sourcePath, outcome.finalPath, mode)
                                     : files.copyFile(outcome.sourcePath, outcome.finalPath, mode);
        if (outcome.error != ErrorNumber::FileAlreadyExists) break;
        if (!numberTarget(files, request, folder, outcome.finalPath, outcome.number)) {
            return ranOut();
        }
    }
    const bool arrived =
        outcome.error == ErrorNumber::Success || outcome.error == ErrorNumber::SourceNotDeleted;
    if (arrived) outcome.created = files.identify(outcome.finalPath);
    // A platform that found nothing to do (the same file through a second mount) leaves the
    // old file in its place.
    outcome.replaced = arrived && wasTaken && outcome.number < 0 && !(outcome.created == old);
    // The old file gets its own bits back: where it stands, or in the trash once replaced.
    files.restoreAttributes(outcome.replaced && outcome.trashed.isSet() ? outcome.trashed.path
                                                                        : clearedPath);
    if (!outcome.replaced && outcome.trashed.isSet()) {
        // The old file is still in its place: the trash keeps no second one.
        files.forgetTrashed(outcome.trashed);
        outcome.trashed = {};
    }
    outcome.result =
        outcome.error == ErrorNumber::Success ? TransferResult::Done : TransferResult::Failed;
    return outcome;
}

}  // namespace zubrik
