// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/support/printers.h"
#include "ui/controls/caption_wrap.h"

namespace zubrik {
namespace {

// Half-width characters one unit wide, the others two, as a Japanese font draws them.
int cells(const QString& text) {
    int width = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        width += (u < 0x0100 || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
    }
    return width;
}

struct WordsCase {
    const char* caption;
    QStringList words;
};

TEST(CaptionWrapTest, CaptionsSplitIntoTheWordsAReaderSees) {
    const WordsCase cases[] = {
        {"ｺﾋﾟｰ実行", {"ｺﾋﾟｰ", "実行"}},
        {"移動実行", {"移動", "実行"}},
        {"コピー実行", {"コピー", "実行"}},
        {"削除", {"削除"}},
        {"移動して､ｺﾋﾟｰ元を削除", {"移動して､", "ｺﾋﾟｰ", "元を", "削除"}},
        {"自動採番しない（上書きする）", {"自動", "採番しない", "（上書きする）"}},
        {"Boss Coming", {"Boss", "Coming"}},
        {"OK", {"OK"}},
        {"", {}},
    };
    for (const WordsCase& c : cases) {
        EXPECT_EQ(captionWords(QString::fromUtf8(c.caption)), c.words) << c.caption;
    }
}

struct WrapCase {
    const char* caption;
    int width;
    QStringList lines;
};

TEST(CaptionWrapTest, LinesBreakBetweenWordsAndInsideOnlyAWordTooWideAlone) {
    const WrapCase cases[] = {
        // The transfer buttons: wide enough for either word, not for both.
        {"ｺﾋﾟｰ実行", 5, {"ｺﾋﾟｰ", "実行"}},
        {"移動実行", 5, {"移動", "実行"}},
        // Room for the whole caption: one line.
        {"ｺﾋﾟｰ実行", 8, {"ｺﾋﾟｰ実行"}},
        {"移動実行", 8, {"移動実行"}},
        // Words fill a line as far as they fit.
        {"移動して､ｺﾋﾟｰ元を削除", 14, {"移動して､ｺﾋﾟｰ", "元を削除"}},
        {"Boss Coming", 6, {"Boss", "Coming"}},
        {"Boss Coming", 11, {"Boss Coming"}},
        // A word wider than the line is broken where it must be.
        {"ｺﾋﾟｰ実行", 3, {"ｺﾋﾟ", "ｰ", "実", "行"}},
        {"Coming", 4, {"Comi", "ng"}},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(wrapCaption(QString::fromUtf8(c.caption), c.width, cells), c.lines)
            << c.caption << " at " << c.width;
    }
}

}  // namespace
}  // namespace zubrik
