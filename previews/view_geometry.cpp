// SPDX-License-Identifier: MIT
#include "previews/view_geometry.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace zubrik {

namespace {

double clampAxis(double centre, int natural, int view) {
    if (natural <= view) return natural / 2.0;
    return std::clamp(centre, view / 2.0, natural - view / 2.0);
}

QRect around(QPointF centre, QSize natural, QSizeF size) {
    const QRectF area(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                      size.height());
    const QRect whole(QPoint(0, 0), natural);
    const QRect pixels(QPoint(int(std::floor(area.left())), int(std::floor(area.top()))),
                       QPoint(int(std::ceil(area.right())) - 1, int(std::ceil(area.bottom())) - 1));
    return pixels.intersected(whole);
}

}  // namespace

QSize fitInside(QSize natural, QSize box) {
    if (natural.isEmpty() || box.isEmpty()) return {};
    if (natural.width() <= box.width() && natural.height() <= box.height()) return natural;
    const double scale =
        std::min(double(box.width()) / natural.width(), double(box.height()) / natural.height());
    return QSize(std::clamp(int(std::lround(natural.width() * scale)), 1, box.width()),
                 std::clamp(int(std::lround(natural.height() * scale)), 1, box.height()));
}

QSize decodeSizeForFit(QSize natural, QSize fitted) {
    if (natural.isEmpty() || fitted.isEmpty()) return fitted;
    for (const int scale : {8, 4, 2}) {
        // Whole pixels below the scaled size, so that a reader dividing the natural size by it
        // still finds the scale.
        const QSize scaled(natural.width() / scale, natural.height() / scale);
        if (scaled.isEmpty()) continue;
        if (scaled.width() * 9 >= fitted.width() * 8 &&
            scaled.height() * 9 >= fitted.height() * 8) {
            return scaled.boundedTo(fitted);
        }
    }
    return fitted;
}

QPointF clampedCentre(QPointF centre, QSize natural, QSize view) {
    return QPointF(clampAxis(centre.x(), natural.width(), view.width()),
                   clampAxis(centre.y(), natural.height(), view.height()));
}

QRect visiblePart(QPointF centre, QSize natural, QSize view) {
    return around(centre, natural, QSizeF(view));
}

QRect partToDecode(QPointF centre, QSize natural, QSize view) {
    return around(centre, natural, QSizeF(view) * 1.1);
}

}  // namespace zubrik
