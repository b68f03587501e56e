// SPDX-License-Identifier: MIT
#include "sorting/transfer.h"

#include "sorting/companion_transfer.h"
#include "sorting/destinations.h"
#include "sorting/same_content.h"
#include "sorting/target_plan.h"
#include "sorting/transfer_cleanup.h"

namespace zubrik {

namespace {

// Puts the file at the planned target (a free name, a numbered one, or over the file there);
// what it did to an old file on the way is left to the clean-up.
void place(FileSystem& files, const TransferRequest& request, const FileName& folder,
           const TargetPlan& plan, TransferCleanup& cleanup, TransferOutcome& outcome,
           CopyWatch* watch) {
    // Also when the name was free when planned: a file that has taken it since is replaced
    // the same way, kept in the trash first.
    const bool replacing = request.overwrite && plan.number < 0;
    const FileIdentity old = replacing ? files.identify(outcome.finalPath) : FileIdentity{};
    TrashedFile kept;
    // Only a file holds something to keep: a FIFO under the name is replaced as before.
    if (old.kind == FileIdentity::Kind::File || old.kind == FileIdentity::Kind::Link) {
        const TrashResult trashed = files.keepInTrash(outcome.finalPath);
        kept = trashed.trashed;
        outcome.trashError = trashed.error;
        cleanup.keptInTrash(kept);
        // The cue may have said the trash keeps it, and the volume filled since: that promise
        // holds, so the old file stays and nothing is copied.
        if (!kept.isSet() && !request.oldFileLossTold) {
            outcome.error = ErrorNumber::OldFileNotKept;
            outcome.result = TransferResult::Failed;
            return;
        }
    }

    const ErrorNumber cleared = files.clearAttributes(outcome.finalPath);
    cleanup.attributesCleared(outcome.finalPath);
    // A name the volume cannot hold (a numbered one grown past its length): no copy can stand
    // under it, so none is tried.
    if (cleared == ErrorNumber::BadFileName || cleared == ErrorNumber::NameRefused) {
        outcome.error = cleared;
        outcome.result = TransferResult::Failed;
        return;
    }
    // Said with the outcome; the copy goes on all the same.
    outcome.attributesNotCleared =
        cleared != ErrorNumber::Success && cleared != ErrorNumber::FileNotFound;
    // When numbering, a name that was free when checked may be taken before the file gets
    // there; it is never replaced, the next number is taken instead. An overwrite is told
    // FileAlreadyExists for another picture whose name differs in letter case only (on a
    // memory card): that one is numbered as well, and from then on nothing is replaced.
    ReplaceMode mode = replacing ? ReplaceMode::Replace : ReplaceMode::NeverReplace;
    for (;;) {
        outcome.error = request.move ? files.moveFile(outcome.sourcePath, outcome.finalPath, mode,
                                                      &outcome.content, watch)
                                     : files.copyFile(outcome.sourcePath, outcome.finalPath, mode,
                                                      &outcome.content, watch);
        if (outcome.error != ErrorNumber::FileAlreadyExists) break;
        const TargetPlan next = planTarget(files, folder, request.sourceFolder, request.name, false,
                                           request.numbering, outcome.number);
        if (next.kind == TargetKind::NumbersRanOut) {
            outcome.result = TransferResult::NumbersRanOut;
            return;
        }
        outcome.finalPath = next.path;
        outcome.number = next.number;
        mode = ReplaceMode::NeverReplace;
    }

    const bool arrived =
        outcome.error == ErrorNumber::Success || outcome.error == ErrorNumber::SourceNotDeleted;
    if (arrived) outcome.created = files.identify(outcome.finalPath);
    // A platform that found nothing to do (the same file through a second mount) leaves the
    // old file in its place.
    outcome.replaced = arrived && old.exists && outcome.number < 0 && !(outcome.created == old);
    if (outcome.replaced) {
        cleanup.commit();
        outcome.trashed = kept;
    }
    outcome.result =
        outcome.error == ErrorNumber::Success ? TransferResult::Done : TransferResult::Failed;
}

}  // namespace

TransferOutcome transferFile(FileSystem& files, const Destinations& destinations,
                             const TransferRequest& request) {
    return transferFile(files, destinations.folder(request.slot), request);
}

TransferOutcome transferFile(FileSystem& files, const FileName& folder,
                             const TransferRequest& request, CopyWatch* watch) {
    TransferOutcome outcome;
    outcome.sourcePath = request.sourceFolder.joined(request.name);
    // A placeholder a killed run left under the name would number the file past it.
    files.removeLeftovers(folder);
    if (request.companions) {
        const Companions companions = findCompanions(files, request.sourceFolder, request.name);
        if (companions.error != ErrorNumber::Success) {
            // Without the folder's names nothing tells what would be left behind.
            outcome.error = companions.error;
            outcome.result = TransferResult::Failed;
            return outcome;
        }
        if (!companions.names.empty()) {
            return transferGroup(files, folder, request, companions.names, watch);
        }
    }
    const TargetPlan plan = planTarget(files, folder, request.sourceFolder, request.name,
                                       request.overwrite, request.numbering);
    outcome.finalPath = plan.path;
    outcome.number = plan.number;
    const bool clashes = plan.kind != TargetKind::Free && plan.kind != TargetKind::SameFile;
    // Compared here and now, not as the cue last saw it: a file changed since is sent.
    if (request.skipSameContent && clashes &&
        compareContent(files, outcome.sourcePath, folder.joined(request.name)) == Sameness::Same) {
        outcome.result = TransferResult::SameContent;
        outcome.finalPath = folder.joined(request.name);
        outcome.number = -1;
        return outcome;
    }
    TransferCleanup cleanup(files);
    switch (plan.kind) {
        case TargetKind::NumbersRanOut:
            outcome.result = TransferResult::NumbersRanOut;
            break;
        case TargetKind::SameFile:
            outcome.result = TransferResult::SameFile;
            break;
        case TargetKind::Free:
        case TargetKind::Numbered:
        case TargetKind::Replaced:
            place(files, request, folder, plan, cleanup, outcome, watch);
            break;
    }
    const CleanupFailure failure = cleanup.finish();
    outcome.cleanupStep = failure.step;
    outcome.cleanupError = failure.error;
    return outcome;
}

}  // namespace zubrik
