// SPDX-License-Identifier: MIT
#include "ui/large_view/picture_painting.h"

#include <QPainter>

#include <cmath>

#include "previews/picture_peaking.h"
#include "previews/view_geometry.h"
#include "previews/viewed_picture.h"

namespace zubrik {

QSize deviceBoxOf(const QRectF& area, qreal ratio) {
    return QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
}

QRectF placedPicture(const ViewedPicture& picture, const QRectF& area, qreal ratio) {
    const QSize natural = picture.naturalSize();
    if (natural.isEmpty()) return {};
    const QPointF middle = area.center();
    if (picture.isActualSize()) {
        return QRectF(middle - picture.centre() / ratio, QSizeF(natural) / ratio);
    }
    const QSizeF shown = QSizeF(fitInside(natural, deviceBoxOf(area, ratio))) / ratio;
    return QRectF(QPointF(area.left() + (area.width() - shown.width()) / 2,
                          area.top() + (area.height() - shown.height()) / 2),
                  shown);
}

QPointF naturalPointAt(const ViewedPicture& picture, const QRectF& area, qreal ratio,
                       QPointF position) {
    const QRectF shown = placedPicture(picture, area, ratio);
    if (shown.isEmpty()) return {};
    const QSize natural = picture.naturalSize();
    return QPointF((position.x() - shown.left()) * natural.width() / shown.width(),
                   (position.y() - shown.top()) * natural.height() / shown.height());
}

void paintPicture(QPainter& painter, const ViewedPicture& picture, const QRectF& area, qreal ratio,
                  const PicturePeaking& peaking) {
    const QRectF shown = placedPicture(picture, area, ratio);
    if (shown.isEmpty()) return;
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // At 1:1 the fitted picture, enlarged, stands in wherever the part has not come yet.
    const QImage& fitted = picture.fittedPicture();
    if (!fitted.isNull()) painter.drawImage(shown, fitted);
    // The overlays are of the pixels drawn, one to one: no smoothing may soften the magenta.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage fittedPeaks = peaking.fittedOverlay(picture);
    if (!fittedPeaks.isNull()) painter.drawImage(shown, fittedPeaks);
    const QImage& part = picture.actualPart();
    if (picture.isActualSize() && !part.isNull()) {
        const QRect partRect = picture.actualPartRect();
        const QRectF at(shown.topLeft() + QPointF(partRect.topLeft()) / ratio,
                        QSizeF(partRect.size()) / ratio);
        painter.drawImage(at, part);
        const QImage partPeaks = peaking.partOverlay(picture);
        if (!partPeaks.isNull()) painter.drawImage(at, partPeaks);
    }
    painter.restore();
}

}  // namespace zubrik
