// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace zubrik {

// The colour focus peaking draws: pure magenta, which no photograph's detail is.
inline constexpr QRgb kPeakingColour = 0xFFFF00FFu;

// What focus peaking draws over a picture at the scale it is shown: a picture of the same
// size, transparent but for the pixels of strong detail, in kPeakingColour. Meant for a
// worker: it reads only the picture given. A null picture gives a null one.
QImage focusPeaking(const QImage& shown);

// How sharp the picture is where it is sharpest, measured at the scale it was decoded; pictures
// of one burst decoded at one size compare fairly. 0 for a null picture.
int sharpnessOf(const QImage& picture);

}  // namespace zubrik
