// SPDX-License-Identifier: MIT
#include "ui/app_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace zubrik {

QImage renderAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);

    // Folder back and tab.
    p.setPen(QPen(QColor(0x8a, 0x5a, 0x10), 1.0));
    p.setBrush(QColor(0xe8, 0xa8, 0x30));
    QPainterPath back;
    back.moveTo(2, 10);
    back.lineTo(2, 29);
    back.lineTo(30, 29);
    back.lineTo(30, 12);
    back.lineTo(15, 12);
    back.lineTo(12, 9);
    back.lineTo(3, 9);
    back.closeSubpath();
    p.drawPath(back);

    // The photo, tilted, half inside the folder: sky, sun and a hill.
    p.save();
    p.translate(16, 12);
    p.rotate(-12);
    const QRectF photo(-9, -10, 18, 14);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(photo.adjusted(-1.2, -1.2, 1.2, 1.2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0xa8, 0xf0));
    p.drawRect(photo);
    p.setBrush(QColor(0xff, 0xe0, 0x40));
    p.drawEllipse(QPointF(4.5, -6), 2.2, 2.2);
    p.setBrush(QColor(0x3c, 0xa0, 0x3c));
    QPainterPath hill;
    hill.moveTo(-9, 4);
    hill.lineTo(-9, -1);
    hill.quadTo(-3, -7, 2, -1);
    hill.quadTo(6, -4, 9, -1);
    hill.lineTo(9, 4);
    hill.closeSubpath();
    p.drawPath(hill);
    p.restore();

    // Folder front, over the photo's lower half.
    p.setPen(QPen(QColor(0x8a, 0x5a, 0x10), 1.0));
    p.setBrush(QColor(0xf8, 0xc8, 0x48));
    QPainterPath front;
    front.moveTo(1, 16);
    front.lineTo(4, 29);
    front.lineTo(30, 29);
    front.lineTo(31, 16);
    front.closeSubpath();
    p.drawPath(front);

    // A red arrow into the folder.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd8, 0x20, 0x20));
    QPainterPath arrow;
    arrow.moveTo(13, 18);
    arrow.lineTo(19, 18);
    arrow.lineTo(19, 22);
    arrow.lineTo(22, 22);
    arrow.lineTo(16, 28);
    arrow.lineTo(10, 22);
    arrow.lineTo(13, 22);
    arrow.closeSubpath();
    p.drawPath(arrow);
    p.end();
    return image;
}

QIcon appIcon() {
    QIcon icon;
    // The window icon proper: 32 x 32 in 256 colours, transparency kept in the colour table.
    icon.addPixmap(QPixmap::fromImage(renderAppIcon(32).convertToFormat(QImage::Format_Indexed8)));
    icon.addPixmap(QPixmap::fromImage(renderAppIcon(128)));
    return icon;
}

}  // namespace zubrik
