// SPDX-License-Identifier: MIT
// The large view's compare asks for lines by the file a half shows: the file list's line
// follows the current half, so that the keys and the window act on its picture.
#include <algorithm>

#include "ui/controls/file_list.h"
#include "ui/main/form1.h"

namespace zubrik {

void Form1::showLineInLargeView(const FileName& file, int delta) {
    const int count = filList->listCount();
    const FileName folder = filList->path();
    int line = -1;
    for (int at = 0; at < count; ++at) {
        if (folder.joined(filList->fileNameAt(at)) == file) {
            line = at;
            break;
        }
    }
    // Gone from the list meanwhile: the line stays where it is.
    if (line < 0) return;
    const int next = std::clamp(line + delta, 0, count - 1);
    if (next != filList->listIndex()) {
        if (delta != 0) {
            largeViewStep_ = delta < 0 ? -1 : 1;
            largeViewStepped_ = true;
        }
        filList->setSelected(next, true);
        filList_Click();
    }
    showInLargeView();
}

}  // namespace zubrik
