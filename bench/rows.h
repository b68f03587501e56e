#pragma once

#include <QString>

#include "bench/report.h"

namespace zubrik::bench {

// Each makes its fixtures under folder and adds its rows to the report.
void addPictureRows(const QString& folder, Report& report);   // JPEG, 100 MP JPEG, GIF
void addBmpRows(const QString& folder, Report& report);       // BMP at the box size, scan bomb
void addLoopRows(const QString& folder, Report& report);      // the transfer click
void addListingRows(const QString& folder, Report& report);   // large folder, numbering
void addForecastRows(const QString& folder, Report& report);  // the slot cues' lstat

}  // namespace zubrik::bench
