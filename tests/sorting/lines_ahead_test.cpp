// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sorting/lines_ahead.h"
#include "sorting/next_line.h"
#include "tests/support/param_names.h"

namespace zubrik {
namespace {

// Checks which lines are named as likely to be shown after the next copy or move, most likely
// first. A table fixes the full answer for chosen positions. A second test goes through small
// lists exhaustively and holds the first entry against the line the transfer's own rule picks, so
// the two cannot drift apart.
struct AheadCase {
    const char* what;
    bool move;
    int selected;
    int lineCount;
    int nowListIndex;  // the remembered line
    std::vector<int> expected;
};

void PrintTo(const AheadCase& c, std::ostream* out) { *out << c.what; }

class LinesAheadTest : public ::testing::TestWithParam<AheadCase> {};

TEST_P(LinesAheadTest, NamesTheLinesTheNextActionMayShow) {
    const AheadCase& c = GetParam();
    EXPECT_EQ(linesAhead(c.move, c.selected, c.lineCount, c.nowListIndex), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinesAheadTest,
    ::testing::Values(
        AheadCase{"copy: the next lines, the first also the transfer's", false, 2, 5, 0, {3, 4, 1}},
        AheadCase{"copy of the last line stays on it", false, 4, 5, 0, {4, 3}},
        AheadCase{"copy of the only line", false, 0, 1, 0, {0}},
        AheadCase{"move from the top: the next file moves up", true, 0, 5, 0, {1, 2, 3}},
        AheadCase{"move below the remembered line", true, 3, 6, 1, {1, 2, 4}},
        AheadCase{"move above the remembered line", true, 1, 6, 3, {4, 5, 2, 0}},
        AheadCase{"move with the remembered line past the end", true, 2, 4, 9, {3, 1}},
        AheadCase{"move of the last line left", true, 4, 5, 4, {3}},
        AheadCase{"move of the only file shows nothing", true, 0, 1, 0, {}},
        AheadCase{"nothing selected", false, -1, 5, 0, {}}),
    [](const ::testing::TestParamInfo<AheadCase>& row) { return test::paramName(row.param.what); });

// The first line named is the file the transfer's own rule and the new listing arrive at.
TEST(LinesAheadAgreesWithTheTransfer, ForEveryLineAndRememberedLine) {
    for (const bool move : {false, true}) {
        for (int count = 1; count <= 6; ++count) {
            for (int selected = 0; selected < count; ++selected) {
                for (int remembered = 0; remembered < count + 2; ++remembered) {
                    std::vector<int> files(static_cast<size_t>(count));
                    for (int i = 0; i < count; ++i) files[static_cast<size_t>(i)] = i;
                    const int next = lineAfterTransfer(move, selected, count, remembered);
                    if (move) files.erase(files.begin() + selected);
                    const std::vector<int> ahead = linesAhead(move, selected, count, remembered);
                    // Reached only when the single file is moved; clamping to a last line of -1
                    // would not be valid.
                    if (files.empty()) {
                        EXPECT_TRUE(ahead.empty());
                        continue;
                    }
                    // As the folder list selects it once the folder is read again.
                    const int line = std::clamp(next, 0, static_cast<int>(files.size()) - 1);
                    // Has to stop the test here, as front() on an empty vector is undefined.
                    ASSERT_FALSE(ahead.empty());
                    EXPECT_EQ(ahead.front(), files[static_cast<size_t>(line)])
                        << "move " << move << ", " << count << " lines, selected " << selected
                        << ", remembered " << remembered;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zubrik
