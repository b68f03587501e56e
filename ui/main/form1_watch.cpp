// SPDX-License-Identifier: MIT
// The lists follow their folder: what a change from outside means for the selection and the
// preview, and F5, which reads the folder again where it cannot be watched.
#include <QShortcut>

#include <optional>
#include <utility>

#include "ui/controls/directory_list.h"
#include "ui/controls/file_list.h"
#include "ui/main/form1.h"

namespace zubrik {

void Form1::connectFolderWatch() {
    // A folder opened is read on the file list's worker, so a large or slow one holds nothing
    // up: dirList_Change finds the list empty and clears the preview, and once the lines are
    // there the remembered line is selected and previewed.
    connect(dirList, &DirectoryList::changed, this,
            [this] { filList->setPath(dirList->path(), Listing::InBackground); });
    connect(filList, &FileList::listed, this, &Form1::filList_Listed);
    connect(filList, &FileList::changedOutside, this, &Form1::filList_ChangedOutside);
    auto* reread = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reread->setObjectName(QStringLiteral("RereadKey"));
    reread->setContext(Qt::WindowShortcut);
    connect(reread, &QShortcut::activated, this, [this] {
        dirList->reread(Listing::InBackground);
        filList->reread(Listing::InBackground);
    });
}

void Form1::filList_ChangedOutside(bool selectedGone) {
    if (const std::optional<int> line = std::exchange(lineAfterReread_, std::nullopt)) {
        // Read again after a failed transfer or undo: the remembered line, as the folder now
        // is.
        showLine(*line, true);
        return;
    }
    if (selectedGone) {
        // The list has selected the line now in its place, or none is left.
        showFolderAtLine(filList->listIndex());
        return;
    }
    // The same picture under the same name is neither decoded nor shown again (a worker looks
    // at the file); a picture that could not be shown is left to the user's next click rather
    // than told of on every change.
    if (state_.picLoaded) shownPicture_.recheck();
}

}  // namespace zubrik
