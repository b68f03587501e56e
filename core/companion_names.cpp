// SPDX-License-Identifier: MIT
#include "core/companion_names.h"

#include <algorithm>

#include "core/raw_file_name.h"

namespace zubrik {

namespace {

// ASCII only: a byte of a multibyte name must never fold into a letter.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char raised(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowered(x) == lowered(y);
           });
}

// The name up to its last dot; empty for a name without one or a hidden name without a base.
std::string_view baseOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(0, dot);
}

constexpr std::string_view kSidecar = ".xmp";

constexpr std::string_view kRawSpellings[] = {"CR2", "CR3", "NEF", "ARW", "DNG",
                                              "RAF", "ORF", "RW2", "PEF", "SRW"};

bool endsWithSidecar(std::string_view name) {
    return name.size() > kSidecar.size() &&
           equalIgnoringCase(name.substr(name.size() - kSidecar.size()), kSidecar);
}

bool isCompanion(std::string_view picture, std::string_view base, std::string_view name) {
    if (name == picture || name.size() <= base.size() || name.substr(0, base.size()) != base ||
        name[base.size()] != '.') {
        return false;
    }
    const std::string_view rest = name.substr(base.size());  // from the dot on
    if (rest.find('.', 1) == std::string_view::npos) {
        return hasRawExtension(name) || equalIgnoringCase(rest, kSidecar);
    }
    // IMG_0001.JPG.xmp: the picture's own extension, then the sidecar's.
    if (!endsWithSidecar(name)) return false;
    const std::string_view own = picture.substr(base.size());
    return equalIgnoringCase(rest.substr(0, rest.size() - kSidecar.size()), own);
}

}  // namespace

std::vector<std::string> companionNames(std::string_view picture,
                                        const std::vector<std::string>& names) {
    std::vector<std::string> companions;
    const std::string_view base = baseOf(picture);
    if (base.empty()) return companions;
    for (const std::string& name : names) {
        if (isCompanion(picture, base, name)) companions.push_back(name);
    }
    return companions;
}

std::vector<std::string> usualCompanionNames(std::string_view picture) {
    std::vector<std::string> names;
    const std::string base(baseOf(picture));
    if (base.empty()) return names;
    const auto withEnd = [](std::string_view start, std::string_view end) {
        std::string name(start);
        name += end;
        return name;
    };
    for (const std::string_view raw : kRawSpellings) {
        std::string extension = ".";
        extension += raw;
        names.push_back(withEnd(base, extension));
        std::transform(extension.begin(), extension.end(), extension.begin(), lowered);
        names.push_back(withEnd(base, extension));
    }
    for (const std::string_view sidecar : {".xmp", ".XMP"}) {
        names.push_back(withEnd(base, sidecar));
        names.push_back(withEnd(picture, sidecar));
    }
    return names;
}

std::string companionTargetName(std::string_view companion, std::string_view picture,
                                std::string_view pictureTarget) {
    const std::string_view base = baseOf(picture);
    const std::string_view newBase = baseOf(pictureTarget);
    std::string name(newBase.empty() ? pictureTarget : newBase);
    name += companion.substr(base.size());
    return name;
}

std::vector<std::string> companionKinds(const std::vector<std::string>& companions) {
    std::vector<std::string> kinds;
    for (const std::string& name : companions) {
        const std::size_t dot = name.rfind('.');
        std::string kind = dot == std::string::npos ? name : name.substr(dot + 1);
        std::transform(kind.begin(), kind.end(), kind.begin(), raised);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    }
    // The same words whatever order the folder lists them in: the RAW files first, then the
    // sidecars.
    std::sort(kinds.begin(), kinds.end(), [](const std::string& a, const std::string& b) {
        const bool aSidecar = a == "XMP";
        const bool bSidecar = b == "XMP";
        return aSidecar != bSidecar ? bSidecar : a < b;
    });
    return kinds;
}

}  // namespace zubrik
