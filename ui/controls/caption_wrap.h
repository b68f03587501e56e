// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zubrik {

// The pieces of a caption that a line may break between. Japanese has no spaces, so a word ends
// where the script changes (ｺﾋﾟｰ|実行), kana after kanji stay with them (移動して), and a run of
// kanji is cut into the two-character words most compounds are made of (移動|実行).
QStringList captionWords(const QString& caption);

// The caption's lines, each at most `width` wide as measured by `textWidth`, broken only between
// words; a word wider than a line on its own is broken where it has to be.
QStringList wrapCaption(const QString& caption, int width,
                        const std::function<int(const QString&)>& textWidth);

}  // namespace zubrik
