// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <vector>

#include "platform/file_name.h"
#include "sorting/transfer.h"
#include "sorting/undo_history.h"

namespace zubrik {

// What went with a picture, to follow the status line: " + CR2, XMP"; empty when it went alone.
QString companionsText(const std::vector<FileName>& companions);
QString companionsSentText(const TransferOutcome& outcome);
// What came back with it, and what could not.
QString companionsUndoneText(const UndoOutcome& outcome);

}  // namespace zubrik
