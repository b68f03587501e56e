// SPDX-License-Identifier: MIT
#pragma once

// A file name is its bytes. FileName holds a name or a path exactly as the system gave it or
// will be given it, so that a Shift-JIS or Latin-1 name reaches the system call as the very
// bytes it was listed with. Text for the user comes only from shown(); a name typed or written
// in the program becomes bytes only through fromText().

#include <QByteArray>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>

#include <compare>
#include <string>

namespace zubrik {

class FileName {
public:
    FileName() = default;
    static FileName fromBytes(QByteArray bytes);
    static FileName fromStdString(const std::string& bytes);
    // The UTF-8 bytes of a text: for names the program writes itself or the user types.
    static FileName fromText(const QString& text);

    const QByteArray& bytes() const { return bytes_; }
    // For system calls: the bytes with a terminating NUL.
    const char* data() const { return bytes_.constData(); }
    std::string toStdString() const { return bytes_.toStdString(); }
    bool isEmpty() const { return bytes_.isEmpty(); }

    // The text a user reads: each part ('/' to '/') that is not valid UTF-8 is shown decoded
    // as CP932 where its bytes are valid CP932 (old Windows archives and cameras), otherwise
    // with U+FFFD for what cannot be read.
    QString shown() const;

    // This folder and the name with exactly one '/' between them (a root never doubles it).
    FileName joined(const FileName& name) const;
    // The last part of a path ("c.jpg" of "/a/b/c.jpg"); a trailing '/' is ignored.
    FileName lastPart() const;
    // The folder a path is in: "/" for a part of the root, "." for a bare name.
    FileName folder() const;
    // The last part without its extension ("my.photo" of "my.photo.jpg"), and the extension
    // with its dot (".jpg"; empty when the name has no dot).
    FileName baseName() const;
    QByteArray extension() const;

    bool startsWith(const FileName& folder) const;
    bool isAbsolute() const { return bytes_.startsWith('/'); }
    // The root of the file system: "/" here.
    bool isRoot() const { return bytes_ == "/"; }
    // The same path without doubled separators, "." parts, a trailing separator or a ".."
    // that follows a folder name (as QDir::cleanPath, on bytes); ".." above the root stays
    // the root.
    FileName cleaned() const;

    friend bool operator==(const FileName&, const FileName&) = default;
    friend std::strong_ordering operator<=>(const FileName& a, const FileName& b) {
        return a.bytes_.compare(b.bytes_) <=> 0;
    }

private:
    explicit FileName(QByteArray bytes) : bytes_(std::move(bytes)) {}
    QByteArray bytes_;
};

inline size_t qHash(const FileName& name, size_t seed = 0) { return qHash(name.bytes(), seed); }

}  // namespace zubrik

Q_DECLARE_METATYPE(zubrik::FileName)
