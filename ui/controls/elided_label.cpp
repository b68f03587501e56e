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
    return fontMetrics().elidedText(text().simplified(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace zubrik
