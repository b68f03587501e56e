// The destination slots: each select button opens the folder dialog for its slot.
#include "ui/folder_dialog/form2.h"
#include "ui/main/form1.h"

namespace zubrik {

void Form1::SendCmd_Click(int Index) {
    state_.nowIndex = Index;
    Form2 dialog(platform_, *this);
    dialog.exec();
}

}  // namespace zubrik
