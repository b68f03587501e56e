// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <deque>
#include <functional>

class QWidget;

namespace zubrik {

class UserInteraction;

// The window's message boxes, one at a time in the order they were told: a box is modal and
// runs the event loop, in which a result that arrives meanwhile must not open another box on
// top of it (read top first, the user would read them backwards).
class Messages {
public:
    Messages(UserInteraction& user, QWidget* parent) : user_(user), parent_(parent) {}

    // Shows the text once the boxes before it are closed; `after` runs once this one is.
    void tell(const QString& text, std::function<void()> after = {});
    // A box is open, or waits for one.
    bool busy() const { return showing_; }

private:
    struct Message {
        QString text;
        std::function<void()> after;
    };
    UserInteraction& user_;
    QWidget* parent_;
    std::deque<Message> waiting_;
    bool showing_ = false;
};

}  // namespace zubrik
