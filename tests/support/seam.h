// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "previews/preview_cache.h"
#include "sorting/sorting_session.h"
#include "sorting/transfer.h"
#include "sorting/undo_history.h"

namespace zubrik::test {

// A transfer asked for and ended: what was asked, how it ended, and the line selected next.
struct SentPicture {
    TransferRequest request;
    TransferOutcome outcome;
    int lineToSelect = 0;
    bool ended = false;  // the outcome came back
};

// The one way the tests and the bench reach past the program's queues: what the program only
// asks for and is handed back later, here waited for, and the preview cache's switch for
// decoding nothing ahead. The program itself has none of it.
class Seam {
public:
    // Queues the transfer and runs the event loop until its outcome is back.
    static SentPicture transfer(SortingSession& session, int slot, const TransferSubject& subject);
    // Queues the undo of the newest transfer done and runs the event loop until it is back;
    // none when there was no transfer to undo, or it did not come back.
    static std::optional<UndoOutcome> undo(SortingSession& session);

    // The picture of the file as it stands now, decoded here unless kept for it: a decode ahead
    // of it under way is waited for. Nothing else of the cache's owner runs meanwhile.
    static Preview take(PreviewCache& cache, const FileName& path, const PreviewScale& scale);
    // Returns once the cache is idle, taking what its workers hand back meanwhile (nothing else
    // of the owner's runs).
    static void waitUntilIdle(PreviewCache& cache);
    // Off, nothing is decoded ahead, and what waits to be is dropped: each picture is decoded
    // when it is asked for or taken.
    static void setDecodingAhead(PreviewCache& cache, bool on);
    static int pictureCount(const PreviewCache& cache);
    static qint64 byteCount(const PreviewCache& cache);

private:
    using Entry = PreviewCache::Entry;
    static void waitFor(PreviewCache& cache, const std::shared_ptr<Entry>& entry);
    static void takeHandedBack(PreviewCache& cache);
};

}  // namespace zubrik::test
