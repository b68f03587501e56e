// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

namespace zubrik {

// What talks to the user and ends the process; on the GUI thread only.
class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    // Modal, title "Zubrik", the text, one OK button, no icon.
    virtual void messageBox(QWidget* parent, const QString& text) = 0;
    // The desktop's beep: an act that was refused.
    virtual void beep() = 0;
    // Ends the process at once. A test variant records the call and returns.
    virtual void end() = 0;
};

}  // namespace zubrik
