// SPDX-License-Identifier: MIT
// How a picture's facts read: short in the status area, labelled in the detail.
#include "ui/picture_facts_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <numeric>

namespace zubrik {

namespace {

const QString kSeparator = QStringLiteral("・");

// A number with at most `decimals` places, without trailing zeros: 2.8, 8, 0.95.
QString trimmed(double value, int decimals) {
    // The 'f' format gives no exponent, and QString::number ignores the locale, so the decimal
    // mark looked for below is a point everywhere.
    QString text = QString::number(value, 'f', decimals);
    // Without a point the zeros belong to the number: 200 with no decimals must not become 2. With
    // one, 8.0 loses its zero and then the bare point.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

QString grouped(qint64 value) {
    QString digits = QString::number(value);
    // Working from the right keeps the positions still to come valid. 1234567 gets commas at 4 and
    // 1, giving 1,234,567; 123456 stops at 0, so no comma leads. A minus sign would be counted as
    // a digit, but the one caller passes 1000 or more.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
    return digits;
}

QString pixelSizeText(QSize size) {
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}

QString isoText(int iso) { return QStringLiteral("ISO %1").arg(iso); }

// Corporate words that make a make long without telling the camera apart.
bool isCompanyWord(const QString& word) {
    // Entries must be in lower case, as the word is lowered before the lookup. Makes are split at
    // spaces only, so "co.,ltd." needs its own entry beside "co.," and "ltd.".
    static const QStringList kWords = {
        QStringLiteral("corporation"), QStringLiteral("corp."),   QStringLiteral("corp"),
        QStringLiteral("co.,ltd."),    QStringLiteral("co.,"),    QStringLiteral("co."),
        QStringLiteral("ltd."),        QStringLiteral("ltd"),     QStringLiteral("inc."),
        QStringLiteral("inc"),         QStringLiteral("imaging"), QStringLiteral("company"),
        QStringLiteral("optical"),
    };
    return kWords.contains(word.toLower());
}

// Drops company words from the end only, and stops at the last word left, so a make consisting of
// one such word still shows. A blank make gives an empty text.
QString shortMake(const QString& make) {
    QStringList words = make.split(u' ', Qt::SkipEmptyParts);
    while (words.size() > 1 && isCompanyWord(words.back())) words.removeLast();
    return words.join(u' ');
}

// Converted to local time, unlike the date taken, whose digits are shown as they were written.
QString modifiedText(const QDateTime& modified, bool withSeconds) {
    return modified.toLocalTime().toString(withSeconds ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                       : QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The exposure as one run: "1/250 s・f/2.8・ISO 400".
QStringList exposureParts(const PictureFacts& facts) {
    QStringList parts;
    if (facts.exposureTime) parts << exposureTimeText(*facts.exposureTime);
    if (facts.fNumber) parts << fNumberText(*facts.fNumber);
    if (facts.iso) parts << isoText(*facts.iso);
    return parts;
}

}  // namespace

// Units are steps of 1000, not 1024: 1500 bytes read 1.5 KB. 999,499 bytes read 999 KB, while
// 999,500 move on to 0.9995 MB, which rounds to 1 MB. Past the last unit the number simply grows.
QString fileSizeText(qint64 bytes) {
    if (bytes < 1000) return QStringLiteral("%1 B").arg(bytes);
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1000;
    int unit = 0;
    // From 100 on no decimal is shown, so from 999.5 on the text would read 1000 of the unit.
    while (value >= 999.5 && unit + 1 < int(std::size(kUnits))) {
        value /= 1000;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(trimmed(value, value < 100 ? 1 : 0),
                                       QLatin1String(kUnits[unit]));
}

// Empty when neither make nor model is known; both callers then leave the camera out.
QString cameraText(const PictureFacts& facts) {
    QString make = facts.make ? shortMake(*facts.make) : QString();
    if (!facts.model) return make;
    // "Canon" and "Canon EOS R6", "NIKON CORPORATION" and "NIKON D850": the model says it.
    const QString brand = make.section(u' ', 0, 0);
    // Only the first word of the make is compared, in any case, since a model seldom repeats a
    // longer make whole. Make "Acme Optical" with model "ACME 10" gives the model alone; with
    // model "X10" it gives "Acme X10".
    if (make.isEmpty() || facts.model->startsWith(brand, Qt::CaseInsensitive)) return *facts.model;
    return make + u' ' + *facts.model;
}

QString exposureTimeText(ExifRational seconds) {
    // Also keeps the divisions below from meeting a zero.
    if (seconds.numerator == 0 || seconds.denominator == 0) return QStringLiteral("0 s");
    // Reduced first, so that 10/2500 is recognised as 1/250 by the test for a numerator of 1.
    const std::uint32_t common = std::gcd(seconds.numerator, seconds.denominator);
    const std::uint32_t numerator = seconds.numerator / common;
    const std::uint32_t denominator = seconds.denominator / common;
    const double value = double(numerator) / double(denominator);
    // Cameras show a second and more, and the slow fractions down to 0.3 s, as decimals.
    constexpr double kSlowestFraction = 0.3;
    // A true 1/3 stays a fraction although it is above the limit, because its numerator is 1; 3/10
    // reads 0.3 s and 13/10 reads 1.3 s.
    if (numerator >= denominator || (numerator != 1 && value >= kSlowestFraction)) {
        return QStringLiteral("%1 s").arg(trimmed(value, 1));
    }
    if (numerator == 1) return QStringLiteral("1/%1 s").arg(denominator);
    // Other fast fractions are rounded to the nearest whole denominator: 3/1000 becomes 1/333 s.
    return QStringLiteral("1/%1 s").arg(std::llround(1 / value));
}

QString fNumberText(double fNumber) {
    // Below 1 a second place is kept, or 0.95 would lose its last digit.
    return QStringLiteral("f/%1").arg(trimmed(fNumber, fNumber < 1 ? 2 : 1));
}

QString focalLengthText(double millimetres) {
    // Short lengths keep one decimal, so 6.86 reads 6.9 mm, while 23.7 reads 24 mm.
    return QStringLiteral("%1 mm").arg(trimmed(millimetres, millimetres < 10 ? 1 : 0));
}

QString dateTakenText(const QString& written, bool withSeconds) {
    // The time is optional, and seconds within it. The end is not anchored, so trailing text such
    // as fractions of a second is ignored, and a malformed time leaves just the date.
    static const QRegularExpression kForm(
        QStringLiteral(R"(^(\d{4})[:/-](\d{2})[:/-](\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?)"));
    const QRegularExpressionMatch match = kForm.match(written);
    if (!match.hasMatch()) return written;
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const bool hasTime = match.hasCaptured(4);
    const bool hasSeconds = match.hasCaptured(6);
    // Out-of-range values return the text as written: "0000:00:00 00:00:00" fails on month 0.
    // Second 60 passes as a leap second, and the day is not checked against the month's length.
    // Hour and minute are tested only if captured.
    if (number(2) < 1 || number(2) > 12 || number(3) < 1 || number(3) > 31 ||
        (hasTime && (number(4) > 23 || number(5) > 59)) || (hasSeconds && number(6) > 60)) {
        return written;
    }
    QString text = match.captured(1) + u'-' + match.captured(2) + u'-' + match.captured(3);
    if (hasTime) text += u' ' + match.captured(4) + u':' + match.captured(5);
    if (hasSeconds && withSeconds) text += u':' + match.captured(6);
    return text;
}

QString factsLine(const PictureFacts& facts) { return factsLine(facts, {}); }

QString factsLine(const PictureFacts& facts, const FocusFinding& focus) {
    // What tells two frames of a burst apart comes first: in a narrow status area the camera,
    // the same for the whole card, is what the ellipsis takes.
    QStringList parts = exposureParts(facts);
    if (facts.focalLength) parts << focalLengthText(*facts.focalLength);
    if (focus.sharpness) {
        parts << QStringLiteral("シャープ %1").arg(*focus.sharpness) +
                     (focus.sharpestOfBurst ? QStringLiteral(" ★連写で最良") : QString());
    }
    if (facts.pixelSize) parts << pixelSizeText(*facts.pixelSize);
    if (facts.fileBytes) parts << fileSizeText(*facts.fileBytes);
    if (facts.dateTaken) {
        parts << dateTakenText(*facts.dateTaken, false);
    } else if (facts.modified) {
        parts << modifiedText(*facts.modified, false);
    }
    if (const QString camera = cameraText(facts); !camera.isEmpty()) parts << camera;
    return parts.join(kSeparator);
}

QString factsDetail(const PictureFacts& facts) {
    QStringList lines;
    const auto add = [&lines](const QString& label, const QString& value) {
        lines << label + QStringLiteral(": ") + value;
    };
    if (facts.pixelSize) add(QStringLiteral("画素数"), pixelSizeText(*facts.pixelSize));
    if (facts.fileBytes) {
        // Below 1000 the short text already gives the exact bytes; from there on the exact count
        // follows, as in 1.5 KB with 1,500.
        add(QStringLiteral("ファイルサイズ"),
            *facts.fileBytes < 1000
                ? fileSizeText(*facts.fileBytes)
                : QStringLiteral("%1（%2 バイト）")
                      .arg(fileSizeText(*facts.fileBytes), grouped(*facts.fileBytes)));
    }
    if (facts.dateTaken) add(QStringLiteral("撮影日時"), dateTakenText(*facts.dateTaken, true));
    if (facts.modified) add(QStringLiteral("更新日時"), modifiedText(*facts.modified, true));
    if (const QString camera = cameraText(facts); !camera.isEmpty()) {
        add(QStringLiteral("カメラ"), camera);
    }
    if (facts.lens) add(QStringLiteral("レンズ"), *facts.lens);
    if (const QStringList exposure = exposureParts(facts); !exposure.isEmpty()) {
        add(QStringLiteral("露出"), exposure.join(kSeparator));
    }
    if (facts.focalLength) {
        QString focal = focalLengthText(*facts.focalLength);
        // The 35 mm equivalent is added to the real length when both are known, and takes the line
        // alone when it is the only one.
        if (facts.focalLength35mm) {
            focal += QStringLiteral("（35 mm 換算 %1 mm）").arg(*facts.focalLength35mm);
        }
        add(QStringLiteral("焦点距離"), focal);
    } else if (facts.focalLength35mm) {
        add(QStringLiteral("焦点距離"),
            QStringLiteral("35 mm 換算 %1 mm").arg(*facts.focalLength35mm));
    }
    return lines.join(u'\n');
}

QString factsDetail(const PictureFacts& facts, const FocusFinding& focus) {
    QString detail = factsDetail(facts);
    if (!focus.sharpness) return detail;
    if (!detail.isEmpty()) detail += u'\n';
    detail += QStringLiteral("シャープネス: %1").arg(*focus.sharpness);
    if (focus.sharpestOfBurst) detail += QStringLiteral("（連写の中で最もシャープ）");
    return detail;
}

}  // namespace zubrik
