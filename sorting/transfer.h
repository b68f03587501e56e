// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "core/numbering.h"
#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "sorting/transfer_cleanup.h"

namespace zubrik {

class Destinations;

struct TransferRequest {
    FileName sourceFolder;
    FileName name;
    int slot = 0;
    bool move = false;
    bool overwrite = false;  // replace a file of the same name instead of numbering
    // The cue said the file to be replaced cannot be kept in the trash: it is replaced all the
    // same. Otherwise the trash must keep it at the moment of the overwrite, or nothing is
    // replaced (OldFileNotKept).
    bool oldFileLossTold = false;
    NumberingLimits numbering{};  // its dot in the bytes of a name
    // Where the file under the picture's name in the folder holds the picture's very bytes,
    // nothing is sent (SameContent), whatever the clash rule says.
    bool skipSameContent = false;
    // The picture's RAW files and XMP sidecars go with it, all of them or none.
    bool companions = false;
};

enum class TransferResult {
    Done,           // the file stands at finalPath
    SameFile,       // source and target are one file: nothing was done
    NotShown,       // the file under the name is not the picture on screen: nothing was done
    NumbersRanOut,  // no free number is left; nothing was touched
    // The file under the name holds the picture's very bytes and the request said to send
    // nothing then: nothing was touched (finalPath is that file).
    SameContent,
    Failed,  // error says why
};

// A companion that went with its picture, under the picture's new base name.
struct CompanionOutcome {
    FileName sourcePath;
    FileName finalPath;
    FileIdentity created;  // the file made at finalPath
    ContentHash content;   // the bytes a copy wrote; unknown for a move within one volume
    bool moved = false;    // its source is gone: undo puts it back there
    bool replaced = false;
    TrashedFile trashed;  // the file it replaced, when the trash could take it
};

struct TransferOutcome {
    TransferResult result = TransferResult::Failed;
    ErrorNumber error = ErrorNumber::Success;
    FileName sourcePath;
    FileName finalPath;
    int number = -1;        // the sequence number in finalPath; -1 for the file's own name
    bool replaced = false;  // a file stood at finalPath and was replaced
    // The file made at finalPath, also when a move kept its source (SourceNotDeleted).
    FileIdentity created;
    // The bytes the copy wrote there; unknown for a move that was a rename.
    ContentHash content;
    // The target's write permission could not be given; the transfer went on all the same.
    bool attributesNotCleared = false;
    // The replaced file, kept in the trash; unset when nothing was replaced or the trash could
    // not take it, trashError then says why (the file was replaced all the same only where the
    // request allowed it; else the transfer failed with OldFileNotKept).
    TrashedFile trashed;
    ErrorNumber trashError = ErrorNumber::Success;
    // Tidying up afterwards failed: the old file's bits, or a kept copy the trash still holds.
    CleanupStep cleanupStep = CleanupStep::None;
    ErrorNumber cleanupError = ErrorNumber::Success;

    // A move whose picture's source went although a companion's stayed (SourceNotDeleted).
    bool sourceGone = false;
    // Those that went with the picture; none when it went alone, or nothing arrived.
    std::vector<CompanionOutcome> companions;

    bool madeFile() const { return created.exists; }
};

// The selected file into a slot's folder: numbered when its name is taken there (and again
// when a free name is taken before the file gets there), or replacing the file there when
// overwrite is on. A file is never copied onto itself, nor deleted because its "copy" is
// where it stands. A file about to be replaced is kept in the trash first (and is not replaced
// when the trash cannot keep it, unless the request says the user was told so); whatever way
// the transfer ends, the old file is left as it was found unless it was replaced.
// `watch` (if given) follows the copy's bytes and can stop it: Failed with Cancelled, nothing
// left at the target.
TransferOutcome transferFile(FileSystem& files, const FileName& folder,
                             const TransferRequest& request, CopyWatch* watch = nullptr);
// The same into the slot's folder as it is now.
TransferOutcome transferFile(FileSystem& files, const Destinations& destinations,
                             const TransferRequest& request);

}  // namespace zubrik
