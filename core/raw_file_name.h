// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace zubrik {

// Whether a file name (or a path) ends in the extension of a camera's RAW format: .CR2 .CR3
// .NEF .ARW .DNG .RAF .ORF .RW2 .PEF .SRW, in any letter case. A name that is only the
// extension (".nef") is a hidden file, not a RAW one.
bool hasRawExtension(std::string_view name);

}  // namespace zubrik
