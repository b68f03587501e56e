// SPDX-License-Identifier: MIT
#include "ui/controls/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace zubrik {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Its width is what the layout gives it, never what its text would like: a long text
    // pushes nothing aside.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setTexts(const QString& line, const QString& detail) {
    setText(line);
    if (line.isEmpty()) {
        setToolTip(detail);
    } else {
        setToolTip(detail.isEmpty() ? line : line + QLatin1Char('\n') + detail);
    }
}

QSize ElidedLabel::sizeHint() const {
    // One line high whatever it holds, so that the first text changes no height.
    return QSize(fontMetrics().averageCharWidth() * 8, fontMetrics().height() + 2);
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

QString ElidedLabel::shownText() const {
    const QString whole = text().simplified();
    const QFontMetricsF metrics(font(), this);
    const qreal room = contentsRect().width();
    // Qt measures each character where it stands in the whole text, and kerning with the one
    // after it (a kana before "。" in Noto Sans CJK) can make it narrower there than before the
    // ellipsis: its answer can be a pixel or two wider than the room, and the ellipsis is cut
    // off by the edge. Ask again with less room until what is drawn fits.
    for (qreal asked = room; asked > 0; asked -= 1) {
        QString shown = metrics.elidedText(whole, Qt::ElideRight, asked);
        if (metrics.horizontalAdvance(shown) <= room) return shown;
    }
    return {};
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace zubrik
