// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QKeyEvent;
class QWidget;
class QWindow;

namespace zubrik {

// One press, one act, for the keys that transfer or undo, while a key is held on X.
//
// Qt flags the presses a held key repeats, and the shortcuts and the large view pass those by;
// but on X the flag is a guess: X repeats a key as a release and a press with one timestamp, and
// Qt, taking the release in, looks for that press among the events it has read already. When
// the press comes a moment later, as on a busy machine, the release passes for a real one and
// the press for a new one. Here a press at the very time of its key's last release is a repeat
// as well, and the window never sees it. Elsewhere the flag is reliable and nothing is watched.
class HeldKeys : public QObject {
public:
    // Watches the key events of `window` (a top-level widget) once it is shown; on X, unless
    // `sameTimeIsRepeat` says otherwise.
    explicit HeldKeys(QWidget* window, bool sameTimeIsRepeat = onX());

    // The keys that act once per press: 1 to 5 (on the keypad too) and Ctrl+Z.
    static bool actsOnce(const QKeyEvent& event);
    static bool onX();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Release {
        int key;
        quint32 scanCode;
        quint64 time;
    };

    void watchWindowHandle();
    // A press the window system did not flag, at the time its key was last let go.
    bool repeatsUnflagged(const QKeyEvent& press) const;
    void noteRelease(const QKeyEvent& release);

    QWidget* window_;
    QPointer<QWindow> watched_;
    std::vector<Release> releases_;  // the last of each key
};

}  // namespace zubrik
