// SPDX-License-Identifier: MIT
#pragma once

namespace zubrik {

// The file-list line to select once a transfer is done, given the line that was selected, the
// number of lines before the list is read again, and the remembered line (nowListIndex). A copy
// goes on to the next line and stays on the last; a move keeps the remembered line, since the moved
// file's line is gone and the ones after it have moved up.
int lineAfterTransfer(bool move, int selectedLine, int lineCount, int nowListIndex);

}  // namespace zubrik
