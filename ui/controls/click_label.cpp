// SPDX-License-Identifier: MIT
#include "ui/controls/click_label.h"

#include <QMouseEvent>

namespace zubrik {

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the pressed label even if the pointer has left it; such a release is
    // no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace zubrik
