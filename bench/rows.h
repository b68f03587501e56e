// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "bench/report.h"

namespace zubrik::bench {

// Each makes its fixtures under folder and adds its rows to the report.
void addPictureRows(const QString& folder, Report& report);    // JPEG, 100 MP JPEG, GIF
void addBmpRows(const QString& folder, Report& report);        // BMP at the box size, scan bomb
void addClickRows(const QString& folder, Report& report);      // click or key to the picture
void addListingRows(const QString& folder, Report& report);    // large folder, numbering
void addForecastRows(const QString& folder, Report& report);   // the slot cues' lstat
void addMoveRows(const QString& folder, Report& report);       // the content check of a move
void addCompanionRows(const QString& folder, Report& report);  // a move with its RAW and XMP
void addFactsRows(const QString& folder, Report& report);      // the EXIF read of a photo
void addWindowRows(const QString& folder, Report& report);     // the window held the least
void addKeyRows(const QString& folder, Report& report);        // Down held, Down on a card
void addFollowRows(const QString& folder, Report& report);     // a large list following its folder
void addLargeFolderRows(const QString& base, Report& report);  // clicks among 10^5 files
void addRawRows(const QString& folder, Report& report);
void addCompareRows(
    const QString& folder,
    Report& report);  // compare and peaking in the view        // a RAW alone against its JPEG

}  // namespace zubrik::bench
