#include "platform/file_names.h"

#include <QStringList>

#include <iconv.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

namespace zubrik {

namespace {

constexpr char16_t kFirstEscape = 0xDC80;  // stands for byte 0x80; U+DCFF for byte 0xFF

// Length of the valid UTF-8 sequence at p, 0 when none starts there. Strict: overlong forms,
// encoded surrogates and anything past U+10FFFF are not valid, so that every escape decodes
// back to the one byte it stands for.
qsizetype sequenceLength(const unsigned char* p, qsizetype left) {
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;  // the range the second byte must lie in
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // U+D800..U+DFFF
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high) return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
    }
    return length;
}

bool isEscape(char16_t unit) { return unit >= kFirstEscape && unit <= kFirstEscape + 0xFF; }

// Index of the first lone surrogate at or after from, -1 when there is none.
qsizetype loneSurrogate(const QString& text, qsizetype from) {
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size; ++i) {
        const QChar unit = text.at(i);
        if (!unit.isSurrogate()) continue;
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;  // a pair, one character
            continue;
        }
        return i;
    }
    return -1;
}

// The bytes as CP932 text; false when they are not valid CP932.
bool decodeCp932(const QByteArray& bytes, QString& text) {
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    // CP932 takes at most three UTF-8 bytes per byte.
    std::vector<char> out(static_cast<std::size_t>(bytes.size()) * 3 + 4);
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = static_cast<std::size_t>(bytes.size());
    char* write = out.data();
    std::size_t outLeft = out.size();
    const bool converted = iconv(converter, &in, &inLeft, &write, &outLeft) != std::size_t(-1) &&
                           iconv(converter, nullptr, nullptr, &write, &outLeft) != std::size_t(-1);
    iconv_close(converter);
    if (!converted || inLeft != 0) return false;
    text = QString::fromUtf8(out.data(), write - out.data());
    return true;
}

QString shownPart(const QString& part) {
    if (loneSurrogate(part, 0) < 0) return part;
    const QByteArray bytes = bytesOfName(part);
    QString text;
    if (decodeCp932(bytes, text)) return text;
    return QString::fromUtf8(bytes);  // what cannot be read becomes U+FFFD
}

}  // namespace

QString nameFromBytes(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    QString name;
    qsizetype runStart = 0;  // start of the valid UTF-8 not yet appended
    for (qsizetype i = 0; i < size;) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = sequenceLength(data + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        name += QString::fromUtf8(bytes.sliced(runStart, i - runStart));
        name += QChar(static_cast<char16_t>(kFirstEscape + (data[i] - 0x80)));
        runStart = ++i;
    }
    if (runStart == 0) return QString::fromUtf8(bytes);  // nearly every name
    name += QString::fromUtf8(bytes.sliced(runStart));
    return name;
}

QByteArray bytesOfName(const QString& name) {
    qsizetype lone = loneSurrogate(name, 0);
    if (lone < 0) return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size() * 3);
    qsizetype runStart = 0;
    while (lone >= 0) {
        bytes += QStringView(name).sliced(runStart, lone - runStart).toUtf8();
        const char16_t unit = name.at(lone).unicode();
        if (isEscape(unit)) {
            bytes += static_cast<char>(0x80 + (unit - kFirstEscape));
        } else {
            bytes += static_cast<char>(0xE0 | (unit >> 12));
            bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
        runStart = lone + 1;
        lone = loneSurrogate(name, runStart);
    }
    bytes += QStringView(name).sliced(runStart).toUtf8();
    return bytes;
}

QString shownName(const QString& name) {
    if (loneSurrogate(name, 0) < 0) return name;
    QStringList parts = name.split(QLatin1Char('/'));
    for (QString& part : parts) part = shownPart(part);
    return parts.join(QLatin1Char('/'));
}


}  // namespace zubrik
