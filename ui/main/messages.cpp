// SPDX-License-Identifier: MIT
#include "ui/main/messages.h"

#include <utility>

#include "platform/user_interaction.h"

namespace zubrik {

void Messages::tell(const QString& text, std::function<void()> after) {
    waiting_.push_back(Message{text, std::move(after)});
    if (showing_) return;
    showing_ = true;
    while (!waiting_.empty()) {
        const Message next = std::move(waiting_.front());
        waiting_.pop_front();
        user_.messageBox(parent_, next.text);
        if (next.after) next.after();
    }
    showing_ = false;
}

}  // namespace zubrik
