// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "sorting/clash_forecast.h"
#include "sorting/transfer.h"
#include "sorting/undo_history.h"

namespace zubrik {

// A line of the status bar and the detail for its tooltip.
struct StatusText {
    QString line;
    QString detail;
};

// How a folder is shown by its name: a file-system root whole, any other by its last name.
QString shownFolderName(const FileName& path);

// Where the picture went, the name it got (numbered or replaced marked) and the mode used.
StatusText transferStatus(const TransferRequest& request, const TransferOutcome& outcome,
                          const FileName& slotFolder);
// What an undo did, or why it touched nothing.
StatusText undoStatus(const UndoOutcome& outcome);
// An undo that took back a transfer before it ran.
StatusText droppedTransferStatus(const TransferRequest& request);
// The transfers stopped before they were done: how many were not sent, the first of them.
StatusText stoppedTransfersStatus(std::size_t unsent, const TransferRequest& first);
// The queue's line: how many transfers are running or waiting, and the bytes still to copy.
QString queueStatusText(int transfers, std::int64_t bytesLeft, bool moving);
// A slot a picture went to this run, and the folder it went to there.
struct SentTo {
    int slot = 0;  // counted from 0
    FileName folder;
    QString with{};  // what went with the picture, as the status line said it: " + CR2, XMP"
};
// Where a picture went this run, for its mark's tooltip: a line for each slot and folder, in
// the slots' order, "1: cats（/pictures/cats） + CR2, XMP"; empty when it went nowhere.
QString sentToDetail(const std::vector<SentTo>& sent);
// What the slot's button would do with the previewed picture; empty when nothing clashes.
QString forecastDetail(int slot, const SlotForecast& forecast, bool move);

}  // namespace zubrik
