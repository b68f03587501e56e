// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace zubrik {

// Joins a folder and a file name with exactly one separator between them, so that a root
// folder ("/") never yields a doubled separator. Every full path in the program is built here.
// An empty folder gives the name as it is.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace zubrik
