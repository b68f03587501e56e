// SPDX-License-Identifier: MIT
// The edit menu's option that sends a picture's RAW files and XMP sidecars with it, and lists
// a RAW file that has no JPEG of its own.
#include <QAction>
#include <QMenu>

#include "ui/controls/file_list.h"
#include "ui/main/form1.h"

namespace zubrik {

void Form1::buildCompanionsOption() {
    M_Edit_Companions = M_Edit->addAction(QStringLiteral("RAW・XMPも一緒に送る(&R)"));
    M_Edit_Companions->setObjectName(QStringLiteral("M_Edit_Companions"));
    M_Edit_Companions->setCheckable(true);
    M_Edit_Companions->setChecked(false);
    // However it is switched, the session follows the item.
    connect(M_Edit_Companions, &QAction::toggled, this, [this](bool on) {
        session_.setWithCompanions(on);
        filList->setRawFilesListed(on);
    });
}

}  // namespace zubrik
