// SPDX-License-Identifier: MIT
#include "core/slot_set_text.h"

#include <cstddef>
#include <vector>

namespace zubrik {

namespace {

constexpr std::string_view kFormatName = "zubrik-slots";

// The length of the valid UTF-8 sequence of more than one byte starting at `at`, or 0: no
// overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

void appendEscaped(std::string& out, unsigned char byte) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
        } else if (const std::size_t length = utf8SequenceAt(text, at)) {
            at += length;
        } else {
            return false;
        }
    }
    return true;
}

// Part by part ('/' to '/'), as names are shown: a name that is not UTF-8 as a whole has all its
// bytes above 0x7F escaped, so that none of them reads as a letter it never was.
std::string escapedFolder(std::string_view folder) {
    std::string out;
    out.reserve(folder.size());
    std::size_t partStart = 0;
    bool partIsText = true;
    for (std::size_t at = 0; at < folder.size(); ++at) {
        if (at == partStart) {
            const std::size_t slash = folder.find('/', at);
            partIsText = isUtf8(folder.substr(
                at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
        }
        const auto byte = static_cast<unsigned char>(folder[at]);
        if (byte == '/') partStart = at + 1;
        // A space at the end would be lost to an editor that trims lines.
        const bool lastSpace = byte == ' ' && at + 1 == folder.size();
        if (byte < 0x20 || byte == 0x7F || byte == '%' || lastSpace ||
            (byte >= 0x80 && !partIsText)) {
            appendEscaped(out, byte);
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
}

std::optional<std::string> unescapedFolder(std::string_view written) {
    std::string out;
    out.reserve(written.size());
    for (std::size_t at = 0; at < written.size(); ++at) {
        if (written[at] != '%') {
            out += written[at];
            continue;
        }
        if (at + 2 >= written.size()) return std::nullopt;
        const int high = hexValue(written[at + 1]);
        const int low = hexValue(written[at + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        at += 2;
    }
    return out;
}

// The text's lines without their newlines (and a carriage return before one); whether the
// last one ended in a newline.
struct Lines {
    std::vector<std::string_view> lines;
    bool lastEnded = true;
};

Lines splitLines(std::string_view text) {
    Lines split;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos) split.lastEnded = false;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        split.lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return split;
}

// The version a first line names, or nullopt when it does not name the format.
std::optional<int> formatVersion(std::string_view line) {
    if (line.substr(0, kFormatName.size()) != kFormatName) return std::nullopt;
    line.remove_prefix(kFormatName.size());
    if (line.size() < 2 || line.front() != ' ') return std::nullopt;
    line.remove_prefix(1);
    int version = 0;
    for (const char digit : line) {
        if (digit < '0' || digit > '9' || version > 1000) return std::nullopt;
        version = version * 10 + (digit - '0');
    }
    return version;
}

}  // namespace

std::string slotSetText(const SlotSet& set) {
    std::string text(kFormatName);
    text += ' ';
    text += std::to_string(kSlotSetVersion);
    text += '\n';
    for (int slot = 0; slot < kSlotsInASet; ++slot) {
        text += std::to_string(slot + 1);
        if (const std::optional<std::string>& folder = set.folders[slot]) {
            text += ' ';
            text += escapedFolder(*folder);
        }
        text += '\n';
    }
    return text;
}

SlotSetReading readSlotSetText(std::string_view text) {
    const Lines split = splitLines(text);
    const auto fault = [](SlotSetFault why, std::size_t line) {
        return SlotSetReading{why, static_cast<int>(line), {}};
    };
    if (split.lines.empty()) return fault(SlotSetFault::NotASlotSet, 1);
    const std::optional<int> version = formatVersion(split.lines.front());
    if (!version || *version < 1) return fault(SlotSetFault::NotASlotSet, 1);
    if (*version > kSlotSetVersion) return fault(SlotSetFault::NewerVersion, 1);

    SlotSetReading read;
    for (int slot = 0; slot < kSlotsInASet; ++slot) {
        const std::size_t index = static_cast<std::size_t>(slot) + 1;
        if (index >= split.lines.size()) return fault(SlotSetFault::MissingSlots, index + 1);
        std::string_view line = split.lines[index];
        const char number = static_cast<char>('1' + slot);
        if (line.empty() || line.front() != number) return fault(SlotSetFault::BadLine, index + 1);
        line.remove_prefix(1);
        if (line.empty()) continue;
        if (line.front() != ' ') return fault(SlotSetFault::BadLine, index + 1);
        line.remove_prefix(1);
        // "3 " is a slot without a folder too: no folder has an empty name.
        if (line.empty()) continue;
        std::optional<std::string> folder = unescapedFolder(line);
        if (!folder) return fault(SlotSetFault::BadLine, index + 1);
        read.set.folders[slot] = std::move(folder);
    }
    const std::size_t afterLast = kSlotsInASet + 1;
    for (std::size_t index = afterLast; index < split.lines.size(); ++index) {
        if (!split.lines[index].empty()) return fault(SlotSetFault::ExtraLines, index + 1);
    }
    if (!split.lastEnded) return fault(SlotSetFault::CutShort, split.lines.size());
    return read;
}

}  // namespace zubrik
