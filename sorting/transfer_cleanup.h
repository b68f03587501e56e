// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "platform/file_name.h"
#include "platform/files/file_system.h"

namespace zubrik {

// A tidying-up step that failed after a transfer or an undo; their own result stands.
enum class CleanupStep {
    None,
    RestoreAttributes,  // the old file's permission bits could not be put back
    ForgetTrashed,      // the copy kept for a replace that did not happen is still in the trash
    RemoveTrashRecord,  // a file came back from the trash, its record there could not go
    SyncFolder,         // a file came back from the trash, its folder could not be synced
    TakeBackGroup,      // a file placed before its group failed could not be taken back
};

struct CleanupFailure {
    CleanupStep step = CleanupStep::None;
    ErrorNumber error = ErrorNumber::Success;
};

// What a transfer does to the file at its target before it knows that it will replace it: the
// write permission given, the copy kept in the trash. On every way out both are undone unless
// the transfer committed (the old file was really replaced); then the kept copy stays in the
// trash, with the old file's own bits.
class TransferCleanup {
public:
    explicit TransferCleanup(FileSystem& files) : files_(files) {}
    TransferCleanup(const TransferCleanup&) = delete;
    TransferCleanup& operator=(const TransferCleanup&) = delete;
    ~TransferCleanup() { finish(); }

    void keptInTrash(const TrashedFile& trashed) { trashed_ = trashed; }
    void attributesCleared(const FileName& path) { clearedPath_ = path; }
    void commit() { committed_ = true; }

    // Tidies up now and says what failed first; a second call does nothing.
    CleanupFailure finish();

private:
    FileSystem& files_;
    TrashedFile trashed_;
    std::optional<FileName> clearedPath_;
    bool committed_ = false;
    bool finished_ = false;
};

}  // namespace zubrik
