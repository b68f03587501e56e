// SPDX-License-Identifier: MIT
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace zubrik::test {

// A case's description as a test name GoogleTest accepts: its words run together, each
// capitalised ("copy of the last line" becomes CopyOfTheLastLine). Apostrophes vanish.
inline std::string paramName(std::string_view description) {
    std::string name;
    bool wordStart = true;
    for (const char c : description) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte)) {
            name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
            wordStart = false;
        } else if (c != '\'') {
            wordStart = true;
        }
    }
    return name;
}

}  // namespace zubrik::test
