// SPDX-License-Identifier: MIT
#include "tests/ui/x_keys/x_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <utility>

namespace zubrik::test {

struct XKeyboard::Connection {
    explicit Connection(Display* opened) : display(opened) {}
    ~Connection() { XCloseDisplay(display); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* display;
};

XKeyboard::XKeyboard(int display, int delayMs, int intervalMs) {
    const std::string name = ":" + std::to_string(display);
    Display* opened = XOpenDisplay(name.c_str());
    if (opened == nullptr) {
        why_ = "cannot open display " + name;
        return;
    }
    auto connection = std::make_unique<Connection>(opened);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(opened, &event, &error, &major, &minor)) {
        why_ = "the X server has no XTest";
        return;
    }
    XAutoRepeatOn(opened);
    XkbSetAutoRepeatRate(opened, XkbUseCoreKbd, static_cast<unsigned>(delayMs),
                         static_cast<unsigned>(intervalMs));
    XSync(opened, False);
    connection_ = std::move(connection);
}

XKeyboard::~XKeyboard() = default;

void XKeyboard::press(unsigned long keySymbol, unsigned long afterMs) {
    send(keySymbol, true, afterMs);
}

void XKeyboard::release(unsigned long keySymbol) { send(keySymbol, false, 0); }

void XKeyboard::send(unsigned long keySymbol, bool down, unsigned long afterMs) {
    if (connection_ == nullptr) return;
    Display* display = connection_->display;
    const KeyCode code = XKeysymToKeycode(display, keySymbol);
    XTestFakeKeyEvent(display, code, down ? True : False, afterMs);
    XSync(display, False);
}

}  // namespace zubrik::test
