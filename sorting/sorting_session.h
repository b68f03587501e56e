// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/numbering.h"
#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "sorting/clash_forecast.h"
#include "sorting/destinations.h"
#include "sorting/folder_name_cache.h"
#include "sorting/replace_check.h"
#include "sorting/same_content.h"
#include "sorting/transfer.h"
#include "sorting/transfer_queue.h"
#include "sorting/undo_history.h"
#include "work/all_idle.h"

namespace zubrik {

// The file a transfer is asked for, as the source list shows it now.
struct TransferSubject {
    FileName sourceFolder;
    FileName name;
    int selectedLine = -1;
    int lineCount = 0;  // before the list is read again
    // Asked on the worker just before the transfer runs, whether the file under the name is
    // still the picture on screen; and the picture's size, for the progress shown.
    std::function<bool()> stillShown{};
    std::int64_t bytes = 0;
};

struct SessionTransfer {
    TransferRequest request;
    int id = 0;  // the queue's, which transferFinished carries
    // The line to select when the folder is listed again; the remembered line is left as it
    // was when the numbers ran out, since the program ends there.
    int lineToSelect = 0;
};

// What an undo asked for did at once.
enum class UndoStep {
    Nothing,         // there is nothing to undo
    DroppedWaiting,  // the newest transfer had not started: it never runs
    Queued,          // the newest done transfer is taken back in turn: undoFinished follows
};

using SlotForecasts = std::array<SlotForecast, kSlotCount>;

// One run of sorting, without a window: the options, the remembered line, the five
// destinations, the transfer queue and the undo history. The window shows it and passes the
// user's acts on.
class SortingSession : public QObject {
    Q_OBJECT
public:
    // The slots' folders' names come from the feed's list where it follows one of them.
    explicit SortingSession(FileSystem& files, FolderNamesFeed* feed = nullptr,
                            QObject* parent = nullptr);

    // Move mode: the source is deleted once the copy stands; copy mode when off.
    bool move() const { return move_; }
    void setMove(bool move);
    // Replace a file of the same name instead of numbering the new one.
    bool overwrite() const { return overwrite_; }
    void setOverwrite(bool overwrite);
    // A clashing name numbered after the whole name ("-1"), never counting on a camera's
    // frame number in it.
    bool numbersAfterName() const { return numbering_.place == NumberPlace::AfterName; }
    void setNumbersAfterName(bool after);
    // A picture's RAW files and XMP sidecars go with it, and a RAW file without a JPEG of its
    // own is listed as a picture.
    bool withCompanions() const { return withCompanions_; }
    void setWithCompanions(bool on);
    // Nothing is sent where the file under the picture's name holds its very bytes.
    bool skipSameContent() const { return skipSameContent_; }
    void setSkipSameContent(bool skip);

    // The remembered line: selected whenever the source folder is listed. Wider than 16 bits,
    // so a folder of more than 32,767 pictures cannot overflow it.
    int nowListIndex() const { return nowListIndex_; }
    void setNowListIndex(int line) { nowListIndex_ = line; }

    Destinations& destinations() { return destinations_; }
    const Destinations& destinations() const { return destinations_; }
    const NumberingLimits& numbering() const { return numbering_; }
    TransferQueue& queue() { return queue_; }
    const TransferQueue& queue() const { return queue_; }

    // The file into the slot's folder with the options as they are, queued: it runs on the
    // worker, recorded for undo, and transferFinished tells how it ended. The remembered line
    // moves on at once, as the transfer's mode says.
    SessionTransfer queueTransfer(int slot, const TransferSubject& subject);
    // Drops the newest transfer still waiting, else queues the undo of the newest done.
    UndoStep queueUndo(std::optional<QueuedTransfer>* dropped = nullptr);
    bool canUndo() const { return queue_.canUndo(); }
    // Nothing is queued, running or being handed back, and every slot's folder has been read.
    bool idle() const { return parts_.idle(); }
    // Stops the running copy and drops the waiting transfers, returned oldest first; the
    // running one told to stop in `stopping`. The remembered line goes back to the first
    // picture not sent.
    std::vector<QueuedTransfer> cancelTransfers(std::optional<QueuedTransfer>* stopping = nullptr);

    // What each slot's button would do with the named file now, counting the transfers
    // queued before it. A slot whose folder has not been read yet shows nothing until
    // forecastChanged.
    SlotForecasts forecast(const FileName& sourceFolder, const FileName& name) const;
    // Has the workers look now at what an overwrite of these files would find, so that their
    // cues are whole when they come on screen (the files the next key may show).
    void lookAhead(const FileName& sourceFolder, const std::vector<FileName>& names);

signals:
    // An option switched: what each slot's button would do may be different now.
    void optionsChanged();
    // A slot's folder changed on disk, or was read: its cue may be different now.
    void forecastChanged();
    void transferFinished(const zubrik::QueuedTransfer& transfer,
                          const zubrik::TransferOutcome& outcome);
    void undoFinished(const zubrik::UndoOutcome& outcome);
    // The last of its parts became idle: the session is.
    void becameIdle();

private:
    // `cue` is what the slot's cue says now, which the transfer keeps to.
    TransferRequest requestFor(int slot, const TransferSubject& subject,
                               const SlotForecast& cue) const;
    // The picture's companions among the source folder's names as last read: for the cues.
    std::vector<FileName> companionsKnown(const FileName& sourceFolder, const FileName& name) const;
    // With overwrite on, a companion's name taken in the slot is replaced too: the cue says so
    // where the picture's own clash says less.
    void forecastCompanionReplace(SlotForecast& forecast, const FileName& folder,
                                  const FileName& sourceFolder, const FileName& name,
                                  const std::vector<FileName>& companions) const;
    void moveOn(const TransferSubject& subject);
    // The names a queued transfer holds in its slot's folder until it ends.
    void reserveNames(const QueuedTransfer& transfer);
    void releaseNames(const QueuedTransfer& transfer);
    void finished(const QueuedTransfer& transfer, const TransferOutcome& outcome);

    FileSystem& files_;
    bool move_ = false;
    bool overwrite_ = false;
    bool withCompanions_ = false;
    bool skipSameContent_ = false;
    int nowListIndex_ = 0;
    int lastQueued_ = 0;  // the newest transfer asked for
    NumberingLimits numbering_;
    Destinations destinations_;
    FolderNameCache names_;
    // Asked by the forecast, which only reads what is known; comparing is the worker's.
    mutable SameContentCheck same_;
    // The same for what an overwrite would find: the source itself, and the trash's say.
    mutable ReplaceCheck replace_;
    // The files last looked at ahead, and their folder.
    FileName aheadFolder_;
    std::vector<FileName> aheadNames_;
    TransferQueue queue_;
    // The parts above that work on workers; last, so first to go.
    AllIdle parts_;
};

}  // namespace zubrik
