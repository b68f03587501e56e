// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

#include "platform/pictures/picture_facts.h"

namespace zubrik {

// The facts in one short line for the status area, the exposure first, unknown ones left out:
// "1/250 s・f/2.8・ISO 400・50 mm・6000×4000・7.2 MB・2026-11-03 14:22・Canon EOS R6".
// Without a date taken the file's modification time stands in. Empty when nothing is known.
QString factsLine(const PictureFacts& facts);
// The same with labels, one fact a line, for a tooltip or a larger view; empty likewise.
QString factsDetail(const PictureFacts& facts);

// How sharp the picture measured, once it has, and whether it is the sharpest of its burst.
struct FocusFinding {
    std::optional<int> sharpness;
    bool sharpestOfBurst = false;
};
// The facts with the finding right after the exposure, which it belongs with in judging a
// frame: "1/250 s・f/2.8・ISO 400・50 mm・シャープ 57 ★連写で最良・6000×4000・…".
QString factsLine(const PictureFacts& facts, const FocusFinding& focus);
QString factsDetail(const PictureFacts& facts, const FocusFinding& focus);

// The parts as both show them.
QString fileSizeText(qint64 bytes);              // "7.2 MB", decimal units
QString cameraText(const PictureFacts& facts);   // the model, with the make unless it says it
QString exposureTimeText(ExifRational seconds);  // "1/250 s", "0.4 s", "2 s"
QString fNumberText(double fNumber);             // "f/2.8", "f/8"
QString focalLengthText(double millimetres);     // "50 mm", "4.3 mm"
// The camera's "2026:11:03 14:22:05" as "2026-11-03 14:22" (with the seconds when asked); a
// text in no form known is shown as written.
QString dateTakenText(const QString& written, bool withSeconds);

}  // namespace zubrik
