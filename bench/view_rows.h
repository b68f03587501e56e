// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "bench/report.h"

namespace zubrik::bench {

// The large view: the fitted picture against libjpeg's quarter-scale decode, a 1:1 part
// against the full decode, and the view's peak memory in a fresh run of this program.
void addViewRows(const QString& folder, Report& report);

// The view's keys: a held Down (pictures painted a second), Z to 1:1 on 24 MP and 200 MP, and
// Space on the 200 MP photo.
void addViewKeyRows(const QString& folder, Report& report);

// The child's side of the memory row: true when the arguments ask for it.
bool isViewMemoryRun(int argc, char** argv);
int viewMemoryMain(int argc, char** argv);

}  // namespace zubrik::bench
