// The source column: drive, folder and file lists kept in step.
#include <algorithm>

#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/controls/file_list.h"
#include "ui/main/form1.h"

namespace zubrik {

void Form1::DrvList_Change() {
    // A volume that cannot be opened puts the list back, silently.
    if (!dirList->setPath(drvList->drive())) {
        drvList->setDrive(dirList->path());
    }
}

void Form1::dirList_Change() { showFolderAtLine(session_.nowListIndex()); }

void Form1::showFolderAtLine(int line) {
    drvList->setDrive(dirList->path());
    filList->setPath(dirList->path());
    if (filList->listCount() > 0) {
        filList->setSelected(std::clamp(line, 0, filList->listCount() - 1), true);
    }
    ShowPreview();
    showClashForecast();
}

void Form1::relistFolderAtLine(int line) {
    filList->refresh();
    showFolderAtLine(line);
}

void Form1::filList_Click() {
    ShowPreview();
    showClashForecast();
}

}  // namespace zubrik
