// SPDX-License-Identifier: MIT
// The destination slots, each select button opening the folder dialog for its slot, and the
// options: the transfer mode and the clash rule, switched by clicking the labels.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "ui/check_value.h"
#include "ui/folder_dialog/form2.h"
#include "ui/fonts.h"
#include "ui/main/form1.h"
#include "ui/status_text.h"

namespace zubrik {

void Form1::SendCmd_Click(int Index) {
    Destinations& destinations = session_.destinations();
    std::optional<FileName> slotFolder;
    if (destinations.hasFolder(Index)) slotFolder = destinations.folder(Index);
    Form2 dialog(files_, this, slotFolder);
    // While it is open, what it reads is on its way too.
    rooms_.add(&dialog.rooms());
    dialog.exec();
    if (const std::optional<FileName>& chosen = dialog.chosenFolder()) {
        destinations.setFolder(Index, *chosen);
    }
}

void Form1::showSlotFolder(int slot) {
    if (!session_.destinations().hasFolder(slot)) {
        SendFname[slot]->setFont(slotFont(true, false));
        SendFname[slot]->setText(QStringLiteral("select none"));
        FolderName[slot]->setFont(slotFont(true, false));
        FolderName[slot]->setText(QStringLiteral("FolderName"));
        SendFname[slot]->setToolTip({});
        FolderName[slot]->setToolTip({});
        showAidsInLargeView();
        return;
    }
    const FileName path = session_.destinations().folder(slot);
    SendFname[slot]->setFont(slotFont(false, false));
    SendFname[slot]->setText(path.shown());
    FolderName[slot]->setFont(slotFont(false, true));
    FolderName[slot]->setText(shownFolderName(path));
    // Whole in the tooltip, however short the boxes draw it.
    SendFname[slot]->setToolTip(path.shown());
    FolderName[slot]->setToolTip(path.shown());
    showAidsInLargeView();
}

void Form1::Label1_Click() {
    // This is the state after the click: Check1 at 1 gives false, is set to 0, and the captions
    // turn to copying.
    const bool move = checkValue(*Check1) != 1;
    setCheckValue(*Check1, move ? 1 : 0);
    applyModeCaptions(move);
}

void Form1::Label2_Click() { setCheckValue(*Check2, checkValue(*Check2) != 1 ? 1 : 0); }

void Form1::applyModeCaptions(bool move) {
    Frame2->setTitle(move ? QStringLiteral("移動元") : QStringLiteral("コピー元"));
    for (int i = 0; i < kSlotCount; ++i) {
        Frame1[i]->setTitle(
            (move ? QStringLiteral("移動先(%1)") : QStringLiteral("コピー先(%1)")).arg(i + 1));
    }
    for (QPushButton* button : CopyCmd) {
        button->setText(move ? QStringLiteral("移動実行") : QStringLiteral("ｺﾋﾟｰ実行"));
    }
}

}  // namespace zubrik
