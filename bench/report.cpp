// SPDX-License-Identifier: MIT
#include "bench/report.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace zubrik::bench {

namespace {

// Collects benchmark rows and prints them as one table of text, with helpers that turn raw figures
// into cells. Callers format values first and add finished rows; print() then makes two passes,
// one to find the column widths and one to write. The verdict stored in each row feeds both the
// last column and the count of missed bars.
constexpr size_t kColumns = 6;

// Characters, so that a UTF-8 cell such as "≤" pads like one column.
size_t displayWidth(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the three bytes of
        // "≤" count as one.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string holdsText(Holds holds) {
    switch (holds) {
        case Holds::Yes:
            return "yes";
        case Holds::No:
            return "NO";
        case Holds::NoBar:
            break;
    }
    return "-";
}

// The order must match the header in print(), as cells and titles are paired by position.
std::array<std::string, kColumns> cells(const Row& row) {
    return {row.row, row.figure, row.comparison, row.ratio, row.bar, holdsText(row.holds)};
}

// The pattern must take exactly one double; text beyond 63 characters is cut off.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

void Report::add(Row row) { rows_.push_back(std::move(row)); }

void Report::print(std::ostream& out) const {
    const std::array<std::string, kColumns> header = {"row",   "figure", "comparison",
                                                      "ratio", "bar",    "holds"};
    std::array<size_t, kColumns> widths{};
    for (size_t c = 0; c < kColumns; ++c) widths[c] = displayWidth(header[c]);
    for (const Row& row : rows_) {
        const auto line = cells(row);
        for (size_t c = 0; c < kColumns; ++c)
            widths[c] = std::max(widths[c], displayWidth(line[c]));
    }
    const auto printLine = [&](const std::array<std::string, kColumns>& line) {
        out << '|';
        for (size_t c = 0; c < kColumns; ++c) {
            // The widths cover the header and all rows, so this unsigned subtraction cannot wrap.
            out << ' ' << line[c] << std::string(widths[c] - displayWidth(line[c]), ' ') << " |";
        }
        out << '\n';
    };
    printLine(header);
    out << '|';
    // Two more than the width, for the spaces around each cell.
    for (size_t c = 0; c < kColumns; ++c) out << std::string(widths[c] + 2, '-') << '|';
    out << '\n';
    for (const Row& row : rows_) printLine(cells(row));
}

int Report::barsMissed() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(),
                                          [](const Row& r) { return r.holds == Holds::No; }));
}

std::string formatMs(double ms) {
    // The steps keep about three significant digits: 1234 gives "1.23 s", 12.34 gives "12.3 ms".
    if (ms >= 1000) return format("%.2f s", ms / 1000);
    if (ms >= 100) return format("%.0f ms", ms);
    if (ms >= 10) return format("%.1f ms", ms);
    return format("%.2f ms", ms);
}

std::string formatMb(double mb) { return format("%.1f MB", mb); }

std::string formatTimes(double ratio) { return format("%.2f x", ratio); }

std::string formatFaster(double ratio) {
    // Below 1 the ratio is inverted, so 0.8 reads "1.25 x slower".
    return ratio >= 1 ? format("%.2f x faster", ratio) : format("%.2f x slower", 1 / ratio);
}

std::string formatSize(QSize size) {
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

std::string formatPercent(double fraction) { return format("%+.1f %%", fraction * 100); }

Holds holdsIf(bool condition) { return condition ? Holds::Yes : Holds::No; }

}  // namespace zubrik::bench
