// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

#include <ostream>
#include <string>
#include <vector>

namespace zubrik::bench {

enum class Holds { Yes, No, NoBar };

struct Row {
    std::string row;         // what is measured
    std::string figure;      // the project's own figure
    std::string comparison;  // the reference measured beside it in the same run
    std::string ratio;
    std::string bar;  // "-" where the row only informs
    Holds holds = Holds::NoBar;
};

class Report {
public:
    void add(Row row);
    // One table, columns padded to their widest cell (counted in characters, not bytes).
    void print(std::ostream& out) const;
    int barsMissed() const;

private:
    std::vector<Row> rows_;
};

std::string formatMs(double ms);
std::string formatMb(double mb);
// "1.08 x"
std::string formatTimes(double ratio);
// "1.08 x faster" or "1.08 x slower"; ratio: the other way's time over ours.
std::string formatFaster(double ratio);
// "6000 x 4000"
std::string formatSize(QSize size);
// "+3.1 %"
std::string formatPercent(double fraction);
Holds holdsIf(bool condition);

}  // namespace zubrik::bench
