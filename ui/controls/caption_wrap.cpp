// SPDX-License-Identifier: MIT
#include "ui/controls/caption_wrap.h"

namespace zubrik {

namespace {

enum class Script { Space, Kanji, Hiragana, Katakana, Letter, Opening, Mark };

Script scriptOf(QChar c) {
    const char16_t u = c.unicode();
    if (c.isSpace()) return Script::Space;
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || u == 0x3005) {
        return Script::Kanji;
    }
    if (u >= 0x3041 && u <= 0x309F) return Script::Hiragana;
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F)) return Script::Katakana;
    if (c.isLetterOrNumber()) return Script::Letter;
    if (c.category() == QChar::Punctuation_Open) return Script::Opening;
    return Script::Mark;
}

// Whether a word may end between two characters of these scripts.
bool wordEndsBetween(Script before, Script after) {
    // Punctuation stays with what it follows, an opening bracket with what it opens.
    if (after == Script::Mark || before == Script::Opening) return false;
    if (after == Script::Opening || before == Script::Mark) return true;
    if (before == Script::Kanji && after == Script::Hiragana) return false;
    return before != after;
}

// Cuts a word's leading run of three or more kanji into two-character words; whatever follows the
// run stays with its last piece (自動|採番しない).
void appendWord(QStringList& words, const QString& word, qsizetype kanjiRun) {
    if (kanjiRun < 3) {
        words.append(word);
        return;
    }
    qsizetype i = 0;
    for (; kanjiRun - i > 2; i += 2) {
        words.append(word.mid(i, 2));
    }
    words.append(word.mid(i));
}

}  // namespace

QStringList captionWords(const QString& caption) {
    QStringList words;
    QString word;
    qsizetype kanjiRun = 0;  // kanji at the start of the word
    auto finish = [&] {
        if (!word.isEmpty()) appendWord(words, word, kanjiRun);
        word.clear();
        kanjiRun = 0;
    };
    Script previous = Script::Space;
    for (QChar c : caption) {
        const Script script = scriptOf(c);
        if (script == Script::Space) {
            finish();
        } else {
            if (!word.isEmpty() && wordEndsBetween(previous, script)) finish();
            if (script == Script::Kanji && kanjiRun == word.size()) ++kanjiRun;
            word.append(c);
        }
        previous = script;
    }
    finish();
    return words;
}

QStringList wrapCaption(const QString& caption, int width,
                        const std::function<int(const QString&)>& textWidth) {
    QStringList lines;
    QString line;
    // Latin words keep their space between them; Japanese ones are written together.
    auto joined = [&caption](const QString& head, const QString& word, qsizetype at) {
        if (head.isEmpty()) return word;
        return at > 0 && caption.at(at - 1).isSpace() ? head + u' ' + word : head + word;
    };
    qsizetype at = 0;
    for (const QString& word : captionWords(caption)) {
        at = caption.indexOf(word, at);
        const QString longer = joined(line, word, at);
        if (textWidth(longer) <= width) {
            line = longer;
        } else {
            if (!line.isEmpty()) lines.append(line);
            line.clear();
            for (QChar c : word) {  // only a word too wide on its own is broken inside
                if (!line.isEmpty() && textWidth(line + c) > width) {
                    lines.append(line);
                    line.clear();
                }
                line.append(c);
            }
        }
        at += word.size();
    }
    if (!line.isEmpty()) lines.append(line);
    return lines;
}

}  // namespace zubrik
