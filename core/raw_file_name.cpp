// SPDX-License-Identifier: MIT
#include "core/raw_file_name.h"

#include <algorithm>
#include <array>

namespace zubrik {

namespace {

constexpr std::array<std::string_view, 10> kRawExtensions = {
    "cr2", "cr3", "nef", "arw", "dng", "raf", "orf", "rw2", "pef", "srw",
};

// ASCII only: the extensions are, and a byte of a multibyte name must never fold into one.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool hasRawExtension(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = last.substr(dot + 1);
    return std::any_of(kRawExtensions.begin(), kRawExtensions.end(), [&](std::string_view raw) {
        return extension.size() == raw.size() &&
               std::equal(extension.begin(), extension.end(), raw.begin(),
                          [](char a, char b) { return lowered(a) == b; });
    });
}

}  // namespace zubrik
