// SPDX-License-Identifier: MIT
#include "sorting/undo_history.h"

namespace zubrik {

namespace {

UndoOutcome refused(UndoOutcome outcome, UndoResult why, ErrorNumber error = ErrorNumber::Success) {
    outcome.result = why;
    outcome.error = error;
    return outcome;
}

// Takes the replaced file back out of the trash. An error while the file stands at path
// came after it was back: the undo stands, and the outcome tells what was left behind.
ErrorNumber putBack(FileSystem& files, const TrashedFile& trashed, const FileName& path,
                    ReplaceMode mode, UndoOutcome& outcome) {
    const ErrorNumber restored = files.restoreFromTrash(trashed, path, mode);
    if (restored == ErrorNumber::Success || !(files.identify(path) == trashed.kept)) {
        return restored;
    }
    outcome.cleanupStep =
        files.exists(trashed.infoPath) ? CleanupStep::RemoveTrashRecord : CleanupStep::SyncFolder;
    outcome.cleanupError = restored;
    return ErrorNumber::Success;
}

}  // namespace

void UndoHistory::record(const TransferRequest& request, const TransferOutcome& outcome) {
    if (!outcome.madeFile()) return;
    HistoryEntry entry;
    // A move that kept its source made a copy, and is undone as one.
    entry.move = request.move && (outcome.result == TransferResult::Done || outcome.sourceGone);
    entry.sourceFolder = request.sourceFolder;
    entry.name = request.name;
    entry.sourcePath = outcome.sourcePath;
    entry.finalPath = outcome.finalPath;
    entry.created = outcome.created;
    entry.content = outcome.content;
    entry.replaced = outcome.replaced;
    entry.trashed = outcome.trashed;
    for (const CompanionOutcome& went : outcome.companions) {
        HistoryEntry companion;
        companion.move = went.moved;
        companion.sourceFolder = request.sourceFolder;
        companion.name = went.sourcePath.lastPart();
        companion.sourcePath = went.sourcePath;
        companion.finalPath = went.finalPath;
        companion.created = went.created;
        companion.content = went.content;
        companion.replaced = went.replaced;
        companion.trashed = went.trashed;
        entry.companions.push_back(companion);
    }
    entries_.push_back(entry);
}

UndoOutcome UndoHistory::undoLast(FileSystem& files) {
    const std::optional<HistoryEntry> last = takeLast();
    return last ? undoTransfer(files, *last) : UndoOutcome{};
}

std::optional<HistoryEntry> UndoHistory::takeLast() {
    if (entries_.empty()) return std::nullopt;
    HistoryEntry last = std::move(entries_.back());
    entries_.pop_back();
    return last;
}

namespace {

// What refuses an undo before anything is touched; Undone when nothing does.
UndoResult refusal(FileSystem& files, const HistoryEntry& entry) {
    const FileIdentity there = files.identify(entry.finalPath);
    if (!there.exists) return UndoResult::FileGone;
    if (!(there == entry.created)) return UndoResult::FileChanged;
    if (entry.trashed.isSet() && !(files.identify(entry.trashed.path) == entry.trashed.kept)) {
        return UndoResult::TrashedFileGone;
    }
    if (entry.move && files.exists(entry.sourcePath)) return UndoResult::SourceNameTaken;
    return UndoResult::Undone;
}

// Undoes one file of a transfer; nothing is touched when it is refused.
UndoOutcome undoOne(FileSystem& files, const HistoryEntry& undone) {
    UndoOutcome outcome;
    outcome.entry = undone;
    const HistoryEntry& entry = outcome.entry;
    outcome.replacedFileLost = entry.replaced && !entry.trashed.isSet();

    const FileIdentity there = files.identify(entry.finalPath);
    if (!there.exists) return refused(outcome, UndoResult::FileGone);
    if (!(there == entry.created)) return refused(outcome, UndoResult::FileChanged);
    if (entry.trashed.isSet() && !(files.identify(entry.trashed.path) == entry.trashed.kept)) {
        return refused(outcome, UndoResult::TrashedFileGone);
    }

    if (entry.move) {
        if (files.exists(entry.sourcePath)) return refused(outcome, UndoResult::SourceNameTaken);
        const ErrorNumber moved =
            files.moveFile(entry.finalPath, entry.sourcePath, ReplaceMode::NeverReplace);
        if (moved == ErrorNumber::FileAlreadyExists) {
            return refused(outcome, UndoResult::SourceNameTaken);
        }
        if (moved != ErrorNumber::Success) return refused(outcome, UndoResult::Failed, moved);
        if (entry.trashed.isSet()) {
            outcome.replacedFileError =
                putBack(files, entry.trashed, entry.finalPath, ReplaceMode::NeverReplace, outcome);
        }
    } else if (entry.trashed.isSet()) {
        // The old file takes the copy's place, which must not take an edit with it.
        if (entry.content.known && !(files.contentHash(entry.finalPath) == entry.content)) {
            return refused(outcome, UndoResult::FileChanged);
        }
        // The old file takes the copy's place in one rename: the name is never empty.
        const ErrorNumber restored =
            putBack(files, entry.trashed, entry.finalPath, ReplaceMode::Replace, outcome);
        if (restored != ErrorNumber::Success) return refused(outcome, UndoResult::Failed, restored);
    } else {
        const ErrorNumber removed =
            files.deleteIfUnchanged(entry.finalPath, entry.created, entry.content);
        if (removed == ErrorNumber::FileChanged) return refused(outcome, UndoResult::FileChanged);
        if (removed != ErrorNumber::Success) return refused(outcome, UndoResult::Failed, removed);
    }
    outcome.result = UndoResult::Undone;
    return outcome;
}

}  // namespace

UndoOutcome undoTransfer(FileSystem& files, const HistoryEntry& entry) {
    // A group goes back whole or not at all: what would refuse a companion refuses it all.
    for (const HistoryEntry& companion : entry.companions) {
        if (const UndoResult why = refusal(files, companion); why != UndoResult::Undone) {
            UndoOutcome outcome;
            outcome.entry = entry;
            outcome.replacedFileLost = entry.replaced && !entry.trashed.isSet();
            return refused(outcome, why);
        }
    }
    UndoOutcome outcome = undoOne(files, entry);
    if (outcome.result != UndoResult::Undone) return outcome;
    for (const HistoryEntry& companion : entry.companions) {
        const UndoOutcome undone = undoOne(files, companion);
        if (undone.result == UndoResult::Undone) continue;
        if (outcome.companionsLeft++ == 0) {
            outcome.companionError =
                undone.error != ErrorNumber::Success ? undone.error : ErrorNumber::FileChanged;
        }
    }
    return outcome;
}

}  // namespace zubrik
