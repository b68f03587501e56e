// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include "ui/controls/elided_label.h"

namespace zubrik {
namespace {

struct FontCase {
    const char* family;  // one the install step brings
    const char* text;
};

// The rightmost column with ink when the text is drawn as the label draws it, but with room
// to spare on the right, so that nothing is cut; -1 for no ink.
int rightmostInk(const ElidedLabel& label, const QString& shown) {
    const QRect room = label.contentsRect();
    QImage canvas(label.width() + 80, label.height(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setFont(label.font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(room.topLeft(), QSize(canvas.width(), room.height())),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.end();
    int rightmost = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = rightmost + 1; x < canvas.width(); ++x) {
            if (qGray(canvas.pixel(x, y)) < 250) rightmost = x;
        }
    }
    return rightmost;
}

// Whatever room it is given, what the label draws ends inside it: a text cut off by the edge
// would lose its ellipsis, and the reader would take a part for the whole.
TEST(ElidedLabelTest, TheShortenedTextAndItsEllipsisFitTheRoomAtEveryWidth) {
    const FontCase cases[] = {
        {"Noto Sans CJK JP", "とても長い状態の文です。"},
        {"Noto Sans CJK JP", "コピー中 12件・345 MB、残り。"},
        {"Liberation Sans", "A long status line, Wa To Ty. "},
    };
    for (const FontCase& c : cases) {
        const QString family = QString::fromUtf8(c.family);
        if (!QFontDatabase::families().contains(family)) {
            GTEST_SKIP() << c.family << " is not installed (scripts/install-deps.sh run)";
        }
        ElidedLabel label;
        QFont font(family);
        font.setPointSizeF(9);
        label.setFont(font);
        const QString text = QString::fromUtf8(c.text).repeated(20);
        label.setTexts(text);
        for (int width = 30; width <= 400; ++width) {
            SCOPED_TRACE(testing::Message() << c.family << " " << c.text << " width " << width);
            label.resize(width, label.sizeHint().height());
            const QString shown = label.shownText();
            ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
            EXPECT_LE(QFontMetricsF(label.font()).horizontalAdvance(shown),
                      label.contentsRect().width())
                << shown.toStdString();
            EXPECT_LE(rightmostInk(label, shown), label.contentsRect().right())
                << shown.toStdString();
        }
    }
}

}  // namespace
}  // namespace zubrik
