// SPDX-License-Identifier: MIT
#include "core/numbering.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

#include "core/path_join.h"

namespace zubrik {

namespace {

// Length in bytes of the UTF-8 sequence at i, or 1 for a byte that does not start a valid one:
// such a byte is a character of its own, so every byte of a name survives unchanged.
std::size_t sequenceLength(const std::string& s, std::size_t i) {
    const auto byteAt = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byteAt(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        return 1;
    }
    if (s.size() - i < length) {
        return 1;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byteAt(i + k);
        if ((next & 0xC0) != 0x80) {
            return 1;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 1;
    }
    return length;
}

// Byte offset where each character starts, followed by the end of the text. Names count
// characters, not bytes, and slicing at these offsets never splits a character.
std::vector<std::size_t> characterStarts(const std::string& s) {
    std::vector<std::size_t> starts;
    starts.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size(); i += sequenceLength(s, i)) {
        starts.push_back(i);
    }
    starts.push_back(s.size());
    return starts;
}

// Character index of the last occurrence of dot that begins and ends on character
// boundaries; count (the number of characters) when there is none.
std::size_t lastDot(const std::string& name, const std::vector<std::size_t>& starts,
                    const std::string& dot) {
    const std::size_t count = starts.size() - 1;
    if (dot.empty()) {
        return count;
    }
    for (std::size_t c = count; c-- > 0;) {
        const std::size_t end = starts[c] + dot.size();
        if (end <= name.size() && name.compare(starts[c], dot.size(), dot) == 0 &&
            std::binary_search(starts.begin(), starts.end(), end)) {
            return c;
        }
    }
    return count;
}

// The number read from the last `digits` characters of the base, or -1 when they are not
// all ASCII digits. Nothing else reads as a number: no blanks, signs or full-width digits.
// Such a tail never holds a dot, so the rule for a dotted tail needs no check of its own.
long long numericTail(const std::string& name, const std::vector<std::size_t>& starts,
                      std::size_t baseLength, std::size_t digits) {
    if (digits == 0 || baseLength < digits) {
        return -1;
    }
    long long value = 0;
    for (std::size_t c = baseLength - digits; c < baseLength; ++c) {
        const char ch = name[starts[c]];
        if (starts[c + 1] - starts[c] != 1 || ch < '0' || ch > '9') {
            return -1;
        }
        // Saturates so that an unusually wide digit field cannot overflow.
        value = std::min<long long>(value * 10 + (ch - '0'), INT_MAX);
    }
    return value;
}

void appendNumber(std::string& out, long long number, std::size_t digits) {
    const std::string text = std::to_string(number);
    if (text.size() < digits) {
        out.append(digits - text.size(), '0');
    }
    out += text;
}

// "-1", "-2", ... after the base, the extension kept; startAfter as for the numbers in the name.
NumberedTarget suffixedTarget(const std::string& fileName, const std::string& folder,
                              std::size_t baseEnd, const PathTaken& taken,
                              const NumberingLimits& limits, int startAfter) {
    // As many numbers as 0 .. highest, counted from 1.
    const long long last = std::min<long long>(static_cast<long long>(limits.highest) + 1, INT_MAX);
    long long number = std::max<long long>(1, static_cast<long long>(startAfter) + 1);
    const std::string prefix = joinPath(folder, fileName.substr(0, baseEnd)) + "-";
    const std::string extension = fileName.substr(baseEnd);
    std::string candidate;
    for (; number <= last; ++number) {
        candidate.assign(prefix);
        candidate += std::to_string(number);
        candidate += extension;
        if (!taken(candidate)) return NumberedTarget{false, candidate, static_cast<int>(number)};
    }
    return NumberedTarget{true, {}, 0};
}

}  // namespace

NumberedTarget numberedTarget(const std::string& fileName, const std::string& folder,
                              const PathTaken& taken, const NumberingLimits& limits,
                              int startAfter) {
    const std::vector<std::size_t> starts = characterStarts(fileName);

    // The last dot splits off the extension, dot included; a name without one is all base.
    const std::size_t baseLength = lastDot(fileName, starts, limits.dot);
    const std::size_t baseEnd = starts[baseLength];
    if (limits.place == NumberPlace::AfterName) {
        return suffixedTarget(fileName, folder, baseEnd, taken, limits, startAfter);
    }
    const std::string extension = fileName.substr(baseEnd);

    const std::size_t digits = limits.digits > 0 ? static_cast<std::size_t>(limits.digits) : 0;
    std::size_t headEnd = baseEnd;
    long long number = numericTail(fileName, starts, baseLength, digits);
    if (number >= 0) {
        headEnd = starts[baseLength - digits];
    } else {
        number = 0;
    }

    NumberedTarget exhausted{true, {}, 0};
    // The starting number is tried as it is, even above the limit; only counting on is bounded.
    if (number <= startAfter) {
        number = static_cast<long long>(startAfter) + 1;
        if (number > limits.highest) {
            return exhausted;
        }
    }

    const std::string prefix = joinPath(folder, fileName.substr(0, headEnd));
    std::string candidate;
    candidate.reserve(prefix.size() + digits + 12 + extension.size());
    for (;;) {
        candidate.assign(prefix);
        appendNumber(candidate, number, digits);
        candidate += extension;
        if (!taken(candidate)) {
            return NumberedTarget{false, candidate, static_cast<int>(number)};
        }
        ++number;
        if (number > limits.highest) {
            return exhausted;
        }
    }
}

}  // namespace zubrik
