// SPDX-License-Identifier: MIT
#include "core/shot_names.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "core/raw_file_name.h"

namespace zubrik {

namespace {

// ASCII only: a byte of a multibyte name must never fold into a letter.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string_view baseName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string shotKey(std::string_view name) { return std::string(baseName(name)); }

bool endsAs(std::string_view name, std::string_view extension) {
    if (name.size() <= extension.size() + 1) return false;
    const std::string_view tail = name.substr(name.size() - extension.size() - 1);
    return tail[0] == '.' && std::equal(extension.begin(), extension.end(), tail.begin() + 1,
                                        [](char want, char c) { return lowered(c) == want; });
}

}  // namespace

bool sameShot(std::string_view a, std::string_view b) { return baseName(a) == baseName(b); }

bool hasJpegExtension(std::string_view name) {
    constexpr std::array<std::string_view, 3> kJpegExtensions = {"jpg", "jpeg", "jpe"};
    return std::any_of(kJpegExtensions.begin(), kJpegExtensions.end(),
                       [name](std::string_view extension) { return endsAs(name, extension); });
}

std::vector<bool> fileListLines(const std::vector<FolderFile>& files, bool rawFilesListed) {
    std::vector<bool> lines(files.size(), false);
    std::unordered_set<std::string> jpegShots;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i].picture) continue;
        lines[i] = true;
        if (rawFilesListed && hasJpegExtension(files[i].name)) {
            jpegShots.insert(shotKey(files[i].name));
        }
    }
    if (!rawFilesListed) return lines;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i].picture && hasRawExtension(files[i].name)) {
            lines[i] = !jpegShots.contains(shotKey(files[i].name));
        }
    }
    return lines;
}

}  // namespace zubrik
