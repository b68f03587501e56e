// SPDX-License-Identifier: MIT
// The edit menu's options beside the described ones, each off at start: with all of them off
// the window sorts exactly as before.
#include <QAction>
#include <QMenu>

#include "ui/main/form1.h"

namespace zubrik {

void Form1::addNumberAfterNameOption() {
    M_Edit_NumberAfterName = M_Edit->addAction(QStringLiteral("カメラの番号と重ならない採番(&N)"));
    M_Edit_NumberAfterName->setObjectName(QStringLiteral("M_Edit_NumberAfterName"));
    M_Edit_NumberAfterName->setCheckable(true);
    M_Edit_NumberAfterName->setChecked(session_.numbersAfterName());
    connect(M_Edit_NumberAfterName, &QAction::toggled, this,
            [this](bool on) { session_.setNumbersAfterName(on); });
}

void Form1::addSkipSameContentOption() {
    M_Edit_SkipSameContent = M_Edit->addAction(QStringLiteral("同じ内容なら送らない(&S)"));
    M_Edit_SkipSameContent->setObjectName(QStringLiteral("M_Edit_SkipSameContent"));
    M_Edit_SkipSameContent->setCheckable(true);
    M_Edit_SkipSameContent->setChecked(session_.skipSameContent());
    connect(M_Edit_SkipSameContent, &QAction::toggled, this,
            [this](bool on) { session_.setSkipSameContent(on); });
}

}  // namespace zubrik
