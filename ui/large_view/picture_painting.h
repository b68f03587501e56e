// SPDX-License-Identifier: MIT
#pragma once

#include <QRectF>
#include <QSize>

class QPainter;

namespace zubrik {

class PicturePeaking;
class ViewedPicture;

// The device pixels of an area of the view, `area` in logical pixels at `ratio`: the box its
// picture is fitted to and seen through at 1:1.
QSize deviceBoxOf(const QRectF& area, qreal ratio);

// Where the whole of the picture is drawn in `area` (logical pixels): fitted in its middle, or
// at 1:1 with the picture's centre point at the area's middle (then mostly outside it).
QRectF placedPicture(const ViewedPicture& picture, const QRectF& area, qreal ratio);

// The picture's natural point under a position in the view; none while it has no picture.
QPointF naturalPointAt(const ViewedPicture& picture, const QRectF& area, qreal ratio,
                       QPointF position);

// Paints the picture into `area`, clipped to it, with the focus peaking's overlay over it when
// `peaking` has one of what is painted.
void paintPicture(QPainter& painter, const ViewedPicture& picture, const QRectF& area, qreal ratio,
                  const PicturePeaking& peaking);

}  // namespace zubrik
