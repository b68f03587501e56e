// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "bench/report.h"

namespace zubrik::bench {

// The memory the decodes ahead take while the Down key walks a folder of photos at device
// pixel ratio 2, measured in a fresh run of this program.
void addAheadMemoryRows(const QString& folder, Report& report);

// The child's side: true when the arguments ask for it.
bool isAheadMemoryRun(int argc, char** argv);
int aheadMemoryMain(int argc, char** argv);

}  // namespace zubrik::bench
