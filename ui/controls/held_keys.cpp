// SPDX-License-Identifier: MIT
#include "ui/controls/held_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zubrik {

HeldKeys::HeldKeys(QWidget* window, bool sameTimeIsRepeat) : QObject(window), window_(window) {
    if (!sameTimeIsRepeat) return;
    // The key events go to the window's QWindow, which exists once the widget is shown.
    window_->installEventFilter(this);
    watchWindowHandle();
}

bool HeldKeys::actsOnce(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    if (modifiers == Qt::NoModifier) return key >= Qt::Key_1 && key <= Qt::Key_5;
    return modifiers == Qt::ControlModifier && key == Qt::Key_Z;
}

bool HeldKeys::onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void HeldKeys::watchWindowHandle() {
    QWindow* handle = window_->windowHandle();
    if (handle == nullptr || handle == watched_) return;
    if (watched_ != nullptr) watched_->removeEventFilter(this);
    watched_ = handle;
    handle->installEventFilter(this);
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
            watchWindowHandle();
        }
        return false;
    }
    if (watched != watched_) return false;
    switch (event->type()) {
        case QEvent::KeyRelease:
            noteRelease(*static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!actsOnce(*key) || !repeatsUnflagged(*key)) return false;
            // Taken here: no shortcut acts on it, and the key press Qt then delivers for the
            // override comes here too.
            key->accept();
            return true;
        }
        default:
            return false;
    }
}

bool HeldKeys::repeatsUnflagged(const QKeyEvent& press) const {
    if (press.isAutoRepeat() || press.timestamp() == 0) return false;
    return std::any_of(releases_.begin(), releases_.end(), [&press](const Release& release) {
        return release.key == press.key() && release.scanCode == press.nativeScanCode() &&
               release.time == press.timestamp();
    });
}

void HeldKeys::noteRelease(const QKeyEvent& release) {
    const Release noted{release.key(), release.nativeScanCode(), release.timestamp()};
    for (Release& known : releases_) {
        if (known.key == noted.key && known.scanCode == noted.scanCode) {
            known = noted;
            return;
        }
    }
    releases_.push_back(noted);
}

}  // namespace zubrik
