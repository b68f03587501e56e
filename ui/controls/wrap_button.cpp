#include "ui/controls/wrap_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace zubrik {

WrapButton::WrapButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void WrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWrapAnywhere, option.palette, isEnabled(),
                         caption, QPalette::ButtonText);
}

}  // namespace zubrik
