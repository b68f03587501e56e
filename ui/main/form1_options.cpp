// The transfer mode and the clash rule, switched by clicking the labels.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "ui/check_value.h"
#include "ui/main/form1.h"

namespace zubrik {

// Clicking a label flips its check box between 0 and 1. Check1 chooses between move and copy, so
// its new state also goes to applyModeCaptions, which rewords the frames and transfer buttons;
// Check2 changes no captions.
void Form1::Label1_Click() {
    const bool move = checkValue(*Check1) != 1;
    setCheckValue(*Check1, move ? 1 : 0);
    applyModeCaptions(move);
}

void Form1::Label2_Click() { setCheckValue(*Check2, checkValue(*Check2) != 1 ? 1 : 0); }

void Form1::applyModeCaptions(bool move) {
    Frame2->setTitle(move ? QStringLiteral("移動元") : QStringLiteral("コピー元"));
    for (int i = 0; i < kSlotCount; ++i) {
        // Slots count from 0 but are titled from 1: i = 0 gives 移動先(1).
        Frame1[i]->setTitle(
            (move ? QStringLiteral("移動先(%1)") : QStringLiteral("コピー先(%1)")).arg(i + 1));
    }
    for (QPushButton* button : CopyCmd) {
        button->setText(move ? QStringLiteral("移動実行") : QStringLiteral("ｺﾋﾟｰ実行"));
    }
}

}  // namespace zubrik
