// SPDX-License-Identifier: MIT
#include "ui/controls/wrap_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/controls/caption_wrap.h"

namespace zubrik {

// Lets the style draw the button from an option without text, then draws the caption over it in
// the style's contents rectangle, broken into lines by wrapCaption with widths measured in the
// widget's own font.
WrapButton::WrapButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QRect WrapButton::captionArea(const QStyleOptionButton& option) const {
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

QStringList WrapButton::captionLines() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    return wrapCaption(text(), captionArea(option).width(),
                       [&metrics](const QString& line) { return metrics.horizontalAdvance(line); });
}

void WrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Left in, the caption would also be drawn by the style on one line, under the wrapped one.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.drawItemText(captionArea(option), Qt::AlignCenter, option.palette, isEnabled(),
                         captionLines().join(u'\n'), QPalette::ButtonText);
}

}  // namespace zubrik
