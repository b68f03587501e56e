// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>

namespace zubrik {

// Where a picture goes in the large view, in device pixels: the picture's own pixels at 1:1.

// The picture shrunk to fit inside the box, its shape kept; never enlarged.
QSize fitInside(QSize natural, QSize box);

// The size to decode a picture at for it to be shown at `fitted`: the size JPEG's DCT scaling
// gives (a half, a quarter, an eighth) when that falls short of `fitted` by at most an eighth,
// else `fitted` itself. That scale costs a fraction of the one above it and of shrinking its
// result: a 6000 x 4000 photo fitted to 1620 x 1080 decodes at 1500 x 1000 and is enlarged by
// 8 %, where 3000 x 2000 shrunk takes twice the time and four times the memory.
QSize decodeSizeForFit(QSize natural, QSize fitted);

// The centre of a 1:1 view kept so that the picture fills the view wherever it is larger
// than it, and stays in the middle wherever it is smaller.
QPointF clampedCentre(QPointF centre, QSize natural, QSize view);

// The part of the picture a 1:1 view around the centre shows.
QRect visiblePart(QPointF centre, QSize natural, QSize view);

// The part decoded for a 1:1 view: what it shows and a twentieth of the view more on each
// side, so that a short drag needs no new decode. At most 1.21 times the view's pixels.
QRect partToDecode(QPointF centre, QSize natural, QSize view);

}  // namespace zubrik
