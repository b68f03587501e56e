// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "sorting/transfer.h"

namespace zubrik {

// One transfer as undo needs it.
struct HistoryEntry {
    bool move = false;  // the source was deleted: undo puts the picture back there
    FileName sourceFolder;
    FileName name;
    FileName sourcePath;
    FileName finalPath;
    FileIdentity created;  // the file the transfer made at finalPath
    ContentHash content;   // the bytes a copy wrote there: an edit in place shows only here
    bool replaced = false;
    TrashedFile trashed;  // the file replaced, when the trash could take it
    // The RAW files and sidecars that went with the picture, undone with it.
    std::vector<HistoryEntry> companions;
};

enum class UndoResult {
    Undone,
    NothingToUndo,
    FileGone,         // nothing stands at the final path any more
    FileChanged,      // the file there is not the one the transfer made
    SourceNameTaken,  // a moved picture's own name in its source folder is taken
    TrashedFileGone,  // the replaced file is no longer in the trash
    Failed,           // error says why
};

struct UndoOutcome {
    UndoResult result = UndoResult::NothingToUndo;
    ErrorNumber error = ErrorNumber::Success;
    HistoryEntry entry;
    // An overwrite whose replaced file the trash could not take: that file cannot come back.
    bool replacedFileLost = false;
    // The replaced file could not be put back although the transfer itself was undone.
    ErrorNumber replacedFileError = ErrorNumber::Success;
    // The replaced file is back, but tidying up after it failed (its record in the trash).
    CleanupStep cleanupStep = CleanupStep::None;
    ErrorNumber cleanupError = ErrorNumber::Success;
    // Companions that could not be undone once the picture was (each is checked first, so
    // only a failure in the moment between leaves one), and why the first could not.
    int companionsLeft = 0;
    ErrorNumber companionError = ErrorNumber::Success;
};

// Every transfer of this run, newest last. Undo touches only what a transfer made: a copy is
// removed only while it is the very file made and holds the bytes it was made with, a moved picture
// goes back only to a free name, and a replaced file comes back from the trash.
class UndoHistory {
public:
    // Records a transfer that put a file at its final path; others are not recorded.
    void record(const TransferRequest& request, const TransferOutcome& outcome);
    bool canUndo() const { return !entries_.empty(); }
    int size() const { return static_cast<int>(entries_.size()); }

    // Undoes the newest transfer. The entry is used up whether it could be undone or not, so
    // a refusal never blocks the older ones; nothing is touched when it is refused.
    UndoOutcome undoLast(FileSystem& files);
    // The newest entry, taken out to be undone elsewhere (on a worker), used up as above.
    std::optional<HistoryEntry> takeLast();

private:
    std::vector<HistoryEntry> entries_;
};

// Undoes the one transfer; nothing is touched when it is refused.
UndoOutcome undoTransfer(FileSystem& files, const HistoryEntry& entry);

}  // namespace zubrik
