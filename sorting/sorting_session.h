// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <array>
#include <functional>

#include "core/numbering.h"
#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "sorting/clash_forecast.h"
#include "sorting/destinations.h"
#include "sorting/transfer.h"
#include "sorting/undo_history.h"

namespace zubrik {

// The file a transfer is asked for, as the source list shows it now.
struct TransferSubject {
    FileName sourceFolder;
    FileName name;
    int selectedLine = -1;
    int lineCount = 0;  // before the list is read again
    // Told before the copy goes on, so that its message comes first.
    std::function<void()> attributesNotCleared{};
};

struct SessionTransfer {
    TransferRequest request;
    TransferOutcome outcome;
    // The line to select when the folder is listed again; the remembered line is left as it
    // was when the numbers ran out, since the program ends there.
    int lineToSelect = 0;
};

using SlotForecasts = std::array<SlotForecast, kSlotCount>;

// One run of sorting, without a window: the options, the remembered line, the five
// destinations and the undo history. The window shows it and passes the user's acts on.
class SortingSession : public QObject {
    Q_OBJECT
public:
    explicit SortingSession(FileSystem& files, QObject* parent = nullptr);

    // Move mode: the source is deleted once the copy stands; copy mode when off.
    bool move() const { return move_; }
    void setMove(bool move);
    // Replace a file of the same name instead of numbering the new one.
    bool overwrite() const { return overwrite_; }
    void setOverwrite(bool overwrite);

    // The remembered line: selected whenever the source folder is listed. Wider than 16 bits,
    // so a folder of more than 32,767 pictures cannot overflow it.
    int nowListIndex() const { return nowListIndex_; }
    void setNowListIndex(int line) { nowListIndex_ = line; }

    Destinations& destinations() { return destinations_; }
    const Destinations& destinations() const { return destinations_; }
    const NumberingLimits& numbering() const { return numbering_; }

    // The file into the slot's folder with the options as they are, recorded for undo; the
    // remembered line moves on as the transfer's mode says.
    SessionTransfer transfer(int slot, const TransferSubject& subject);
    UndoOutcome undo();
    bool canUndo() const { return history_.canUndo(); }

    // What each slot's button would do with the named file now.
    SlotForecasts forecast(const FileName& sourceFolder, const FileName& name) const;

signals:
    // Either option switched: what each slot's button would do may be different now.
    void optionsChanged();

private:
    FileSystem& files_;
    bool move_ = false;
    bool overwrite_ = false;
    int nowListIndex_ = 0;
    NumberingLimits numbering_;
    Destinations destinations_;
    UndoHistory history_;
};

}  // namespace zubrik
