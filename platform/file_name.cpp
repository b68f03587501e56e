// SPDX-License-Identifier: MIT
#include "platform/file_name.h"

#include <QList>
#include <QStringDecoder>

#include <iconv.h>
#include <vector>

#include "core/path_join.h"

namespace zubrik {

namespace {

// The bytes as UTF-8 text, decoded once; false when they are not valid UTF-8.
bool decodeUtf8(const QByteArray& bytes, QString& text) {
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result is assigned to the string, so hasError() means something
    // only after this line. The text is overwritten even when decoding fails.
    text = decoder.decode(bytes);
    return !decoder.hasError();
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
    // The second call, with no input, flushes what the converter still holds; it runs only if the
    // first succeeded.
    const bool converted = iconv(converter, &in, &inLeft, &write, &outLeft) != std::size_t(-1) &&
                           iconv(converter, nullptr, nullptr, &write, &outLeft) != std::size_t(-1);
    iconv_close(converter);
    if (!converted || inLeft != 0) return false;
    // iconv has moved the write pointer past the last byte it produced, so the difference is the
    // length.
    text = QString::fromUtf8(out.data(), write - out.data());
    return true;
}

QString shownPart(const QByteArray& part) {
    QString text;
    // UTF-8 goes first because many UTF-8 names are also valid CP932 and would come out as wrong
    // characters.
    if (decodeUtf8(part, text)) return text;
    if (decodeCp932(part, text)) return text;
    return QString::fromUtf8(part);  // what cannot be read becomes U+FFFD
}

// Where the last part of a path starts and ends, trailing separators left out.
qsizetype lastPartEnd(const QByteArray& path) {
    // Stopping at 1 keeps a root from vanishing: "/a/b//" gives 4, "/" and "//" give 1, an empty
    // path 0.
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    return end;
}

}  // namespace

FileName FileName::fromBytes(QByteArray bytes) { return FileName(std::move(bytes)); }

FileName FileName::fromStdString(const std::string& bytes) {
    return FileName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

FileName FileName::fromText(const QString& text) { return FileName(text.toUtf8()); }

QString FileName::shown() const {
    // Nearly every name: decoded once, as every line of a listing is.
    if (QString text; decodeUtf8(bytes_, text)) return text;
    // Each part is decoded by itself, so a UTF-8 folder holding a CP932 file name shows both
    // correctly. Splitting on the byte '/' cannot cut a CP932 character, as its second byte is
    // never 0x2F.
    QStringList parts;
    for (const QByteArray& part : bytes_.split('/')) parts << shownPart(part);
    return parts.join(QLatin1Char('/'));
}

FileName FileName::joined(const FileName& name) const {
    return fromStdString(joinPath(toStdString(), name.toStdString()));
}

FileName FileName::lastPart() const {
    const qsizetype end = lastPartEnd(bytes_);
    const qsizetype slash = bytes_.lastIndexOf('/', end - 1);
    // A bare name, or a root, which is returned as "/" rather than as an empty part. Otherwise
    // "/a/b/" has end 4 and slash 2, leaving the one byte "b".
    if (slash < 0 || end == 1) return FileName(bytes_.left(end));
    return FileName(bytes_.mid(slash + 1, end - slash - 1));
}

FileName FileName::folder() const {
    const qsizetype end = lastPartEnd(bytes_);
    const qsizetype slash = bytes_.lastIndexOf('/', end - 1);
    if (slash < 0) return FileName(QByteArrayLiteral("."));
    // Cutting at 0 would give an empty name; the root is thus its own folder.
    if (slash == 0) return FileName(QByteArrayLiteral("/"));
    return FileName(bytes_.left(slash));
}

FileName FileName::baseName() const {
    const QByteArray name = lastPart().bytes();
    const qsizetype dot = name.lastIndexOf('.');
    return FileName(dot < 0 ? name : name.left(dot));
}

QByteArray FileName::extension() const {
    const QByteArray name = lastPart().bytes();
    // Splits at the same dot as baseName(), so the two together give the last part again:
    // ".profile" is all extension with an empty base.
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QByteArray() : name.mid(dot);
}

FileName FileName::cleaned() const {
    if (bytes_.isEmpty()) return {};
    const bool absolute = isAbsolute();
    QList<QByteArray> parts;
    for (const QByteArray& part : bytes_.split('/')) {
        if (part.isEmpty() || part == ".") continue;
        // A ".." cancels only a real folder name; in a relative path the unmatched ones stay, so
        // "a/../../b" becomes "../b".
        if (part == ".." && !parts.isEmpty() && parts.last() != "..") {
            parts.removeLast();
        } else if (part == ".." && absolute) {
            continue;  // nothing lies above the root
        } else {
            parts.append(part);
        }
    }
    QByteArray path = absolute ? QByteArrayLiteral("/") : QByteArray();
    path += parts.join('/');
    // A relative path that cancels out, such as "a/..", becomes "."; only an empty input stays
    // empty.
    if (path.isEmpty()) path = ".";
    return FileName(path);
}

bool FileName::startsWith(const FileName& folder) const {
    // The root already ends in the separator, so the test below would look for a second one and
    // miss "/a".
    if (folder.bytes_ == "/") return bytes_.startsWith('/');
    // The byte after the prefix must be a separator, so that "/a/bc" does not count as inside
    // "/a/b"; the size test keeps that index in range.
    return bytes_ == folder.bytes_ ||
           (bytes_.startsWith(folder.bytes_) && bytes_.size() > folder.bytes_.size() &&
            bytes_[folder.bytes_.size()] == '/');
}

}  // namespace zubrik
