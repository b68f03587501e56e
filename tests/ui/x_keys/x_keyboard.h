// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

namespace zubrik::test {

// The X server's keyboard, as a user's fingers on it: keys go down and up through XTest, and a
// key held down repeats as the server repeats it.
class XKeyboard {
public:
    // Opens the display (its number) and turns the server's repeat on: the first repeat
    // `delayMs` after the press, then one every `intervalMs`.
    XKeyboard(int display, int delayMs, int intervalMs);
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool isOpen() const { return connection_ != nullptr; }
    const std::string& why() const { return why_; }

    // The key of the X key symbol (XK_1, XK_Shift_L...) goes down (`afterMs` later on the
    // server's clock) or up; the server has it when these return.
    void press(unsigned long keySymbol, unsigned long afterMs = 0);
    void release(unsigned long keySymbol);

private:
    void send(unsigned long keySymbol, bool down, unsigned long afterMs);

    struct Connection;  // Xlib's, kept out of the tests' sight: its macros clash with Qt
    std::unique_ptr<Connection> connection_;
    std::string why_;
};

}  // namespace zubrik::test
