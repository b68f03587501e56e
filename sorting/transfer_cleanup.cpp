// SPDX-License-Identifier: MIT
#include "sorting/transfer_cleanup.h"

namespace zubrik {

CleanupFailure TransferCleanup::finish() {
    CleanupFailure failure;
    if (finished_) return failure;
    finished_ = true;
    if (clearedPath_) {
        // Where the old file stands, or in the trash once it has been replaced: the trash's
        // hard link is the very file whose bits were changed.
        const FileName where = committed_ && trashed_.isSet() ? trashed_.path : *clearedPath_;
        const ErrorNumber restored = files_.restoreAttributes(where);
        if (restored != ErrorNumber::Success) failure = {CleanupStep::RestoreAttributes, restored};
    }
    if (!committed_ && trashed_.isSet()) {
        const ErrorNumber forgotten = files_.forgetTrashed(trashed_);
        if (forgotten != ErrorNumber::Success && failure.step == CleanupStep::None) {
            failure = {CleanupStep::ForgetTrashed, forgotten};
        }
    }
    return failure;
}

}  // namespace zubrik
