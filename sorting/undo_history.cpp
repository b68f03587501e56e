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

UndoOutcome undoTransfer(FileSystem& files, const HistoryEntry& undone) {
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

}  // namespace zubrik
