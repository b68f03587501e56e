// The destination slots: each select button opens the folder dialog for its slot.
#include <QLineEdit>

#include "platform/file_names.h"
#include "ui/folder_dialog/form2.h"
#include "ui/fonts.h"
#include "ui/main/form1.h"
#include "ui/status_text.h"

namespace zubrik {

void Form1::SendCmd_Click(int Index) {
    Destinations& destinations = session_.destinations();
    std::optional<QString> slotFolder;
    if (destinations.hasFolder(Index)) slotFolder = destinations.folder(Index);
    Form2 dialog(lists_, this, slotFolder);
    dialog.exec();
    if (const std::optional<QString>& chosen = dialog.chosenFolder()) {
        destinations.setFolder(Index, *chosen);
    }
}

void Form1::showSlotFolder(int slot) {
    const QString path = session_.destinations().folder(slot);
    SendFname[slot]->setFont(slotFont(false, false));
    SendFname[slot]->setText(shownName(path));
    FolderName[slot]->setFont(slotFont(false, true));
    FolderName[slot]->setText(shownFolderName(path));
}

}  // namespace zubrik
