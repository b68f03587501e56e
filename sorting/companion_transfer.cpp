// SPDX-License-Identifier: MIT
#include "sorting/companion_transfer.h"

#include <string>

#include "core/companion_names.h"
#include "sorting/same_content.h"
#include "sorting/target_plan.h"
#include "sorting/transfer_cleanup.h"

namespace zubrik {

namespace {

// One file of the group on its way.
struct Member {
    FileName source;
    FileName target;
    bool isPicture = false;
    ErrorNumber error = ErrorNumber::Success;
    bool placed = false;    // something of ours stands at target
    bool sameFile = false;  // the target is the source itself: nothing to do
    FileIdentity created;
    ContentHash content;
    PlacedFile placedFile;
    bool sourceKept = false;  // a move whose source could not go
    bool replaced = false;
    TrashedFile trashed;
    ErrorNumber trashError = ErrorNumber::Success;
    bool attributesNotCleared = false;
    CleanupFailure cleanup;
};

// Puts one file at its target. Its tidying up is done at once: the bits of only one file at a
// time can be given back.
void place(FileSystem& files, const TransferRequest& request, bool replacing,
           std::shared_ptr<GroupNote>& note, Member& member, CopyWatch* watch) {
    // Never "taken back": it is the source itself.
    if (files.isSameFile(member.source, member.target)) {
        member.sameFile = true;
        return;
    }
    TransferCleanup cleanup(files);
    const FileIdentity old = replacing ? files.identify(member.target) : FileIdentity{};
    TrashedFile kept;
    if (old.kind == FileIdentity::Kind::File || old.kind == FileIdentity::Kind::Link) {
        const TrashResult trashed = files.keepInTrash(member.target);
        kept = trashed.trashed;
        member.trashError = trashed.error;
        cleanup.keptInTrash(kept);
        // The cue told of the picture's old file only: a companion's is always kept.
        if (!kept.isSet() && !(request.oldFileLossTold && member.isPicture)) {
            member.error = ErrorNumber::OldFileNotKept;
            member.cleanup = cleanup.finish();
            return;
        }
    }
    const ErrorNumber cleared = files.clearAttributes(member.target);
    cleanup.attributesCleared(member.target);
    if (cleared == ErrorNumber::BadFileName || cleared == ErrorNumber::NameRefused) {
        member.error = cleared;
        member.cleanup = cleanup.finish();
        return;
    }
    member.attributesNotCleared =
        cleared != ErrorNumber::Success && cleared != ErrorNumber::FileNotFound;
    const ReplaceMode mode = replacing ? ReplaceMode::Replace : ReplaceMode::NeverReplace;
    member.error = files.placeInGroup(member.source, member.target, mode, request.move, note,
                                      &member.placedFile, watch);
    member.created = member.placedFile.placed;
    member.content = member.placedFile.content;
    member.placed = member.error == ErrorNumber::Success && member.created.exists;
    member.replaced = member.placed && old.exists && !(member.created == old);
    if (member.replaced) {
        cleanup.commit();
        member.trashed = kept;
    }
    member.cleanup = cleanup.finish();
}

// Leaves the target as it was found: the replaced file back from the trash over what came, or
// the name placed removed (a move's source still stands).
ErrorNumber takeBack(FileSystem& files, const Member& member) {
    if (!member.placed) return ErrorNumber::Success;
    if (member.trashed.isSet()) {
        return files.restoreFromTrash(member.trashed, member.target, ReplaceMode::Replace);
    }
    return files.takeBack(member.placedFile);
}

// The group stands; for a move only now, once that is on disk, do the sources go.
void stand(FileSystem& files, const TransferRequest& request, std::shared_ptr<GroupNote>& note,
           std::vector<Member>& members) {
    std::vector<PlacedFile> placed;
    for (const Member& member : members) {
        if (member.placed) placed.push_back(member.placedFile);
    }
    const bool standing = files.groupStands(note, placed) == ErrorNumber::Success;
    if (!request.move) return;
    for (Member& member : members) {
        if (!member.placed) continue;
        member.sourceKept =
            !standing || files.finishMove(member.placedFile) != ErrorNumber::Success;
    }
}

void tell(const std::vector<Member>& members, const TransferRequest& request,
          TransferOutcome& outcome) {
    const Member& picture = members.back();
    outcome.created = picture.created;
    outcome.content = picture.content;
    outcome.replaced = picture.replaced;
    outcome.trashed = picture.trashed;
    outcome.trashError = picture.trashError;
    outcome.attributesNotCleared = picture.attributesNotCleared;
    bool sourceKept = false;
    for (const Member& member : members) {
        sourceKept = sourceKept || member.sourceKept;
        if (outcome.cleanupStep == CleanupStep::None) {
            outcome.cleanupStep = member.cleanup.step;
            outcome.cleanupError = member.cleanup.error;
        }
        if (member.isPicture || !member.placed) continue;
        CompanionOutcome companion;
        companion.sourcePath = member.source;
        companion.finalPath = member.target;
        companion.created = member.created;
        companion.content = member.content;
        companion.moved = request.move && !member.sourceKept;
        companion.replaced = member.replaced;
        companion.trashed = member.trashed;
        outcome.companions.push_back(companion);
    }
    outcome.sourceGone = request.move && !picture.sourceKept;
    outcome.error = sourceKept ? ErrorNumber::SourceNotDeleted : ErrorNumber::Success;
    outcome.result = sourceKept ? TransferResult::Failed : TransferResult::Done;
}

}  // namespace

Companions findCompanions(FileSystem& files, const FileName& sourceFolder, const FileName& name) {
    Companions found;
    const FolderNames names = files.namesIn(sourceFolder);
    if (names.error != ErrorNumber::Success) {
        found.error = names.error;
        return found;
    }
    std::vector<std::string> all;
    all.reserve(names.names.size());
    for (const FileName& each : names.names) all.push_back(each.toStdString());
    for (const std::string& companion : companionNames(name.toStdString(), all)) {
        const FileName path = sourceFolder.joined(FileName::fromStdString(companion));
        const FileIdentity kind = files.identify(path);
        if (kind.kind == FileIdentity::Kind::File || kind.kind == FileIdentity::Kind::Link) {
            found.names.push_back(FileName::fromStdString(companion));
        }
    }
    return found;
}

FileName companionTarget(const FileName& folder, const FileName& companion, const FileName& picture,
                         const FileName& pictureTarget) {
    return folder.joined(FileName::fromStdString(companionTargetName(
        companion.toStdString(), picture.toStdString(), pictureTarget.lastPart().toStdString())));
}

NameTaken groupTaken(const NameTaken& taken, const FileName& picture,
                     const std::vector<FileName>& companions) {
    return [taken, picture, companions](const FileName& path) {
        if (taken(path)) return true;
        const FileName folder = path.folder();
        for (const FileName& companion : companions) {
            if (taken(companionTarget(folder, companion, picture, path))) return true;
        }
        return false;
    };
}

TransferOutcome transferGroup(FileSystem& files, const FileName& folder,
                              const TransferRequest& request,
                              const std::vector<FileName>& companions, CopyWatch* watch) {
    TransferOutcome outcome;
    outcome.sourcePath = request.sourceFolder.joined(request.name);
    const NameTaken own = [&files](const FileName& path) { return files.exists(path); };
    const NameTaken group = groupTaken(own, request.name, companions);
    const LookAtReplace look = [&files](const FileName& source, const FileName& target) {
        return lookAtReplace(files, source, target);
    };
    // An overwrite replaces whatever of the group's names is taken; numbering needs a number
    // free for all of them.
    TargetPlan plan =
        planTarget(request.overwrite ? own : group, look, folder, request.sourceFolder,
                   request.name, request.overwrite, request.numbering);
    // The picture's very bytes under its name there: nothing of the group is sent.
    const FileName ownPath = folder.joined(request.name);
    if (request.skipSameContent && plan.kind != TargetKind::SameFile && own(ownPath) &&
        compareContent(files, outcome.sourcePath, ownPath) == Sameness::Same) {
        outcome.result = TransferResult::SameContent;
        outcome.finalPath = ownPath;
        return outcome;
    }
    bool replacing = request.overwrite;
    for (;;) {
        outcome.finalPath = plan.path;
        outcome.number = plan.number;
        if (plan.kind == TargetKind::NumbersRanOut) {
            outcome.result = TransferResult::NumbersRanOut;
            return outcome;
        }
        if (plan.kind == TargetKind::SameFile) {
            outcome.result = TransferResult::SameFile;
            return outcome;
        }
        std::vector<Member> members(companions.size() + 1);
        // The picture last: its old file, which the cue may have said cannot be kept, is
        // replaced only once every companion stands, each of theirs kept in the trash.
        for (std::size_t i = 0; i < companions.size(); ++i) {
            members[i].source = request.sourceFolder.joined(companions[i]);
            members[i].target = companionTarget(folder, companions[i], request.name, plan.path);
        }
        members.back().source = outcome.sourcePath;
        members.back().target = plan.path;
        members.back().isPicture = true;
        const bool replaceHere = replacing && plan.number < 0;
        // Names this try's files until they all stand, or are taken back.
        std::shared_ptr<GroupNote> note;
        std::size_t failed = members.size();
        for (std::size_t i = 0; i < members.size(); ++i) {
            place(files, request, replaceHere, note, members[i], watch);
            if (members[i].error != ErrorNumber::Success) {
                failed = i;
                break;
            }
        }
        if (failed == members.size()) {
            stand(files, request, note, members);
            tell(members, request, outcome);
            return outcome;
        }
        // None of the group stays, newest first.
        ErrorNumber left = ErrorNumber::Success;
        for (std::size_t i = failed; i-- > 0;) {
            const ErrorNumber taken = takeBack(files, members[i]);
            if (left == ErrorNumber::Success) left = taken;
        }
        const Member& stopped = members[failed];
        if (stopped.error != ErrorNumber::FileAlreadyExists) {
            outcome.error = stopped.error;
            outcome.trashError = stopped.trashError;
            outcome.cleanupStep = stopped.cleanup.step;
            outcome.cleanupError = stopped.cleanup.error;
            if (left != ErrorNumber::Success) {
                outcome.cleanupStep = CleanupStep::TakeBackGroup;
                outcome.cleanupError = left;
            }
            outcome.result = TransferResult::Failed;
            return outcome;
        }
        // A name free when planned was taken before its file got there: the next number free
        // for all, and from then on nothing is replaced.
        plan = planTarget(group, look, folder, request.sourceFolder, request.name, false,
                          request.numbering, plan.number);
        replacing = false;
    }
}

}  // namespace zubrik
