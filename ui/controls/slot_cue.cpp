// SPDX-License-Identifier: MIT
#include "ui/controls/slot_cue.h"

#include <QPainter>

#include <array>

namespace zubrik {

namespace {

// Each kind's pattern as rows of five cells, repeated down the bar; '#' is ink. The cells are
// device-independent pixels, so the shapes are the same at every pixel ratio.
using Rows = std::array<const char*, 4>;

Rows patternOf(CueKind kind) {
    switch (kind) {
        case CueKind::Numbered:  // rungs: counted on
            return {"#####", "#####", ".....", "....."};
        case CueKind::Replaced:  // solid: the name's file gives way
            return {"#####", "#####", "#####", "#####"};
        case CueKind::ReplacedNotKept:  // struck through: gone for good
            return {"##...", ".##..", "..##.", "...##"};
        case CueKind::NumbersRanOut:  // a checker: nothing goes
            return {"#.#.#", ".#.#.", "#.#.#", ".#.#."};
        case CueKind::SameContent:  // two thin lines: equal
            return {".#.#.", ".#.#.", ".#.#.", ".#.#."};
        case CueKind::SentBefore:  // hollow: its box drawn apart
            break;
    }
    return {"#...#", "#...#", "#...#", "#...#"};
}

QColor colourOf(CueKind kind) {
    switch (kind) {
        case CueKind::Numbered:
            return QColor(0xf0, 0xa0, 0x00);
        case CueKind::Replaced:
            return QColor(0xd0, 0x20, 0x20);
        case CueKind::ReplacedNotKept:
            return QColor(0x80, 0x20, 0xc0);
        case CueKind::NumbersRanOut:
            return QColor(0x60, 0x00, 0x00);
        case CueKind::SameContent:
            return QColor(0x10, 0x90, 0x60);
        case CueKind::SentBefore:
            break;
    }
    return QColor(0x20, 0x60, 0xd0);
}

// Between two kinds' parts, so that two read as two.
constexpr int kGap = 3;
constexpr int kCells = 5;

void paintPart(QPainter& painter, CueKind kind, const QRect& part) {
    const Rows rows = patternOf(kind);
    const int cell = std::max(1, part.width() / kCells);
    for (int y = 0; y < part.height(); ++y) {
        const char* row = rows[static_cast<std::size_t>(y) % rows.size()];
        for (int x = 0; x < kCells; ++x) {
            if (row[x] == '#')
                painter.fillRect(part.left() + x * cell, part.top() + y, cell, 1, colourOf(kind));
        }
    }
    if (kind == CueKind::SentBefore) {
        // The box's top and bottom close it.
        painter.fillRect(part.left(), part.top(), part.width(), 1, colourOf(kind));
        painter.fillRect(part.left(), part.bottom(), part.width(), 1, colourOf(kind));
    }
}

}  // namespace

QList<CueKind> cueKinds(const SlotForecast& forecast, bool sentBefore) {
    QList<CueKind> kinds;
    // Nothing is sent there: what the clash would have done does not happen.
    if (forecast.notSent) {
        kinds << CueKind::SameContent;
        if (sentBefore) kinds << CueKind::SentBefore;
        return kinds;
    }
    switch (forecast.clash) {
        case Clash::None:
            break;
        case Clash::Numbered:
            kinds << CueKind::Numbered;
            break;
        case Clash::Replaced:
        // The replace is certain; only what becomes of the old file is still being looked at.
        case Clash::ReplacedUnchecked:
            kinds << CueKind::Replaced;
            break;
        case Clash::ReplacedNotKept:
            kinds << CueKind::ReplacedNotKept;
            break;
        case Clash::NumbersRanOut:
            kinds << CueKind::NumbersRanOut;
            break;
    }
    // Said only of a name taken: the click still does what the clash says.
    if (forecast.sameContent && !kinds.isEmpty()) kinds << CueKind::SameContent;
    if (sentBefore) kinds << CueKind::SentBefore;
    return kinds;
}

SlotCue::SlotCue(QWidget* parent) : QLabel(parent) { hide(); }

void SlotCue::setKinds(const QList<CueKind>& kinds) {
    kinds_ = kinds;
    if (!kinds_.isEmpty()) {
        QPalette colours = palette();
        colours.setBrush(QPalette::Window, kinds_.front() == CueKind::NumbersRanOut
                                               ? QBrush(colourOf(kinds_.front()), Qt::Dense4Pattern)
                                               : QBrush(colourOf(kinds_.front())));
        setPalette(colours);
    }
    setVisible(!kinds_.isEmpty());
    update();
}

void SlotCue::paintEvent(QPaintEvent* /*event*/) {
    if (kinds_.isEmpty()) return;
    QPainter painter(this);
    const int count = static_cast<int>(kinds_.size());
    const int partHeight = (height() - kGap * (count - 1)) / count;
    for (int i = 0; i < count; ++i) {
        paintPart(painter, kinds_[i], QRect(0, i * (partHeight + kGap), width(), partHeight));
    }
}

}  // namespace zubrik
