// Undo: the newest transfer put right, and its picture selected again to be sorted anew.
#include <QAction>
#include <QDir>
#include <QSignalBlocker>

#include "ui/controls/directory_list.h"
#include "ui/controls/file_list.h"
#include "ui/main/form1.h"
#include "ui/status_text.h"

namespace zubrik {

void Form1::M_Edit_Undo_Click() {
    if (!session_.canUndo()) return;
    const UndoOutcome outcome = session_.undo();
    updateUndoAction();
    if (outcome.result != UndoResult::Undone) {
        const StatusText text = undoStatus(outcome);
        user_.messageBox(this, text.line);
        showUndoStatus(outcome);
        // Whatever it found, the slot's folder and the list are shown as they are now.
        relistFolderAtLine(session_.nowListIndex());
        return;
    }
    selectRestored(outcome.entry);
    showUndoStatus(outcome);
}

void Form1::selectRestored(const HistoryEntry& entry) {
    const QString listed = filList->path();
    if (QDir(entry.sourceFolder) != QDir(dirList->path())) {
        // Quietly: the folder is listed and previewed once, below, at the restored line, not
        // first at the remembered one.
        const QSignalBlocker quiet(dirList);
        dirList->setPath(entry.sourceFolder);
    }
    if (dirList->path() == listed) {
        filList->refresh();
    } else {
        filList->setPath(dirList->path());
    }
    const int line = filList->lineOf(entry.name);
    if (line >= 0) session_.setNowListIndex(line);
    showFolderAtLine(session_.nowListIndex());
}

}  // namespace zubrik
