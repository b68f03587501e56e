// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QList>

#include "sorting/clash_forecast.h"

namespace zubrik {

// What a slot's button would do that the user may not expect.
enum class CueKind {
    Numbered,         // the copy gets a number
    Replaced,         // the file there is replaced (and kept in the trash, or not known yet)
    ReplacedNotKept,  // the file there is replaced and lost
    NumbersRanOut,    // nothing can be sent there
    SameContent,      // the file under the name holds the very same bytes
    SentBefore,       // the picture went there already this run
};

// The kinds that hold for a slot, in the order the cue shows them: the clash first.
QList<CueKind> cueKinds(const SlotForecast& forecast, bool sentBefore);

// The narrow bar beside a slot's button. Each kind has a colour and a pattern of its own
// (rungs, solid, slanting strokes, a checker, two thin lines, a hollow box), so that it tells its
// kind to a user who cannot tell the colours apart; kinds that hold together are shown one below
// the other. The palette's window brush is the first kind's colour.
class SlotCue : public QLabel {
    Q_OBJECT
public:
    explicit SlotCue(QWidget* parent = nullptr);

    // Shown with any kind, hidden with none.
    void setKinds(const QList<CueKind>& kinds);
    const QList<CueKind>& kinds() const { return kinds_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<CueKind> kinds_;
};

}  // namespace zubrik
