// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

namespace zubrik {

// The lines of the present file list whose pictures the next action may show, likeliest
// first and each once: the line the next transfer leads to (in copy mode the next line; in
// move mode the remembered line, nowListIndex, of the list without the moved file, counted here in
// the present list) and the two after it, then the next and the previous line. None when no line
// is selected.
std::vector<int> linesAhead(bool move, int selectedLine, int lineCount, int nowListIndex);

}  // namespace zubrik
