// SPDX-License-Identifier: MIT
#pragma once

#include "platform/user_interaction.h"

namespace zubrik {

class RealUserInteraction : public virtual UserInteraction {
public:
    void messageBox(QWidget* parent, const QString& text) override;
    void beep() override;
    void end() override;
};

}  // namespace zubrik
