// SPDX-License-Identifier: MIT
#include "ui/controls/elided_line_edit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace zubrik {

namespace {

// The room QLineEdit keeps on each side of its text, inside its contents.
constexpr int kSideMargin = 2;

}  // namespace

ElidedLineEdit::ElidedLineEdit(Qt::TextElideMode mode, QWidget* parent)
    : QLineEdit(parent), mode_(mode) {}

QRect ElidedLineEdit::textLine() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    const int height = fontMetrics().height();
    return QRect(contents.left() + kSideMargin,
                 contents.top() + (contents.height() - height + 1) / 2,
                 contents.width() - 2 * kSideMargin, height);
}

QString ElidedLineEdit::shownText() const {
    QString whole = text();
    const QFontMetrics metrics = fontMetrics();
    const int room = textLine().width();
    if (metrics.horizontalAdvance(whole) <= room) return whole;
    // Kerning can make Qt's answer a pixel wider than the room: ask again with less.
    for (int asked = room; asked > 0; --asked) {
        QString shown = metrics.elidedText(whole, mode_, asked);
        if (metrics.horizontalAdvance(shown) <= room) return shown;
    }
    return {};
}

void ElidedLineEdit::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (hasFocus() || shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textLine(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

}  // namespace zubrik
