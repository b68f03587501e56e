// SPDX-License-Identifier: MIT
#include "ui/controls/picture_box.h"

#include <QPainter>

namespace zubrik {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setBorder(bool on) {
    border_ = on;
    update();
}

void PictureBox::setPicture(const QImage& image) {
    image_ = image;
    update();
}

void PictureBox::clearPicture() {
    image_ = QImage();
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect inside = rect();
    if (border_) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(inside.adjusted(0, 0, -1, -1));
        inside.adjust(1, 1, -1, -1);
    }
    if (!image_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(inside), image_);
    }
}

}  // namespace zubrik
