// SPDX-License-Identifier: MIT
#include "sorting/sorting_session.h"

#include "sorting/next_line.h"

namespace zubrik {

SortingSession::SortingSession(FileSystem& files, QObject* parent)
    : QObject(parent), files_(files), numbering_{.digits = 4, .highest = 9990, .dot = "."} {
    // Before the window's cue looks at the folder: what a killed run left there goes first.
    connect(&destinations_, &Destinations::changed, this,
            [this](int slot) { files_.removeLeftovers(destinations_.folder(slot)); });
}

void SortingSession::setMove(bool move) {
    if (move == move_) return;
    move_ = move;
    emit optionsChanged();
}

void SortingSession::setOverwrite(bool overwrite) {
    if (overwrite == overwrite_) return;
    overwrite_ = overwrite;
    emit optionsChanged();
}

SessionTransfer SortingSession::transfer(int slot, const TransferSubject& subject) {
    SessionTransfer done;
    done.request.sourceFolder = subject.sourceFolder;
    done.request.name = subject.name;
    done.request.slot = slot;
    done.request.move = move_;
    done.request.overwrite = overwrite_;
    done.request.numbering = numbering_;
    done.request.attributesNotCleared = subject.attributesNotCleared;

    done.outcome = transferFile(files_, destinations_, done.request);
    history_.record(done.request, done.outcome);
    if (done.outcome.result != TransferResult::NumbersRanOut) {
        // A failed transfer moves on too: the list is read again either way.
        nowListIndex_ =
            lineAfterTransfer(move_, subject.selectedLine, subject.lineCount, nowListIndex_);
    }
    done.lineToSelect = nowListIndex_;
    return done;
}

UndoOutcome SortingSession::undo() { return history_.undoLast(files_); }

SlotForecasts SortingSession::forecast(const FileName& sourceFolder, const FileName& name) const {
    SlotForecasts forecasts;
    for (int i = 0; i < kSlotCount; ++i) {
        forecasts[static_cast<std::size_t>(i)] =
            forecastSlot(files_, destinations_, i, sourceFolder, name, overwrite_, numbering_);
    }
    return forecasts;
}

}  // namespace zubrik
