// SPDX-License-Identifier: MIT
// The parts of the platform that talk to the user and the process: the message box and the end.
#include "platform/real_user_interaction.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace zubrik {

void RealUserInteraction::messageBox(QWidget* parent, const QString& text) {
    // exec() makes it application modal: no window takes input until OK.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Zubrik"), text, QMessageBox::Ok, parent);
    box.exec();
}

void RealUserInteraction::beep() { QApplication::beep(); }

void RealUserInteraction::end() {
    // Nothing else may run: no destructors, no further events, no saving.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace zubrik
