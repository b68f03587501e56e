// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "sorting/next_line.h"
#include "tests/support/param_names.h"

namespace zubrik {
namespace {

// Checks the rule for the line to select after a transfer, one table row per situation. A copy
// depends on the selected line and the line count, a move on the remembered line.
struct NextLineCase {
    const char* what;
    bool move;
    int selected;
    int lineCount;     // before the list is read again
    int nowListIndex;  // the remembered line
    int expected;
};

void PrintTo(const NextLineCase& c, std::ostream* out) { *out << c.what; }

class NextLineTest : public ::testing::TestWithParam<NextLineCase> {};

TEST_P(NextLineTest, ChoosesTheLineAfterATransfer) {
    const NextLineCase& c = GetParam();
    EXPECT_EQ(lineAfterTransfer(c.move, c.selected, c.lineCount, c.nowListIndex), c.expected)
        << c.what;
}

// A copy adds one and stops at the last line: 2 of 5 gives 3, 4 of 5 stays 4. A move returns the
// remembered line as it is, 3 for 3. Moving the only file still gives 0 although no line is left,
// so the caller has to allow for an empty list.
INSTANTIATE_TEST_SUITE_P(
    Rule, NextLineTest,
    ::testing::Values(NextLineCase{"copy goes on to the next line", false, 0, 5, 0, 1},
                      NextLineCase{"copy from the middle", false, 2, 5, 0, 3},
                      NextLineCase{"copy of the last line stays on it", false, 4, 5, 1, 4},
                      NextLineCase{"copy of the only line stays on it", false, 0, 1, 0, 0},
                      NextLineCase{"copy ignores the remembered line", false, 1, 5, 4, 2},
                      NextLineCase{"move keeps the remembered line", true, 4, 6, 0, 0},
                      NextLineCase{"move keeps a remembered later line", true, 0, 6, 3, 3},
                      NextLineCase{"move of the last file", true, 0, 1, 0, 0}),
    [](const ::testing::TestParamInfo<NextLineCase>& row) {
        return test::paramName(row.param.what);
    });

}  // namespace
}  // namespace zubrik
