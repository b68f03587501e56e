// SPDX-License-Identifier: MIT
#include "ui/fonts.h"

#include <QStringList>

namespace zubrik {

// Builds two fonts from family lists that Qt tries in order, sized in points so that they follow
// the screen's logical resolution.
QFont slotFont(bool italic, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK")});
    font.setPointSize(9);
    font.setItalic(italic);
    font.setBold(bold);
    return font;
}

QFont bossFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                      QStringLiteral("DejaVu Serif")});
    // If none of the named families is installed, this steers Qt's substitute towards a serif.
    font.setStyleHint(QFont::Serif);
    font.setPointSize(18);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

}  // namespace zubrik
