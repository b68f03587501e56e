// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

#include "platform/file_name.h"

// Readable failure messages: gtest would otherwise print a QString as its code units.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *out << (i == 0 ? "" : ", ");
        PrintTo(texts[i], out);
    }
    *out << '}';
}

namespace zubrik {

// A name as its bytes, escaped where they are not printable ASCII, so that two names that
// look alike but differ in their bytes show the difference.
inline void PrintTo(const FileName& name, std::ostream* out) {
    *out << '"';
    for (const char c : name.bytes()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\' && c != '"') {
            *out << c;
        } else {
            static const char kDigits[] = "0123456789abcdef";
            *out << "\\x" << kDigits[byte >> 4] << kDigits[byte & 0xf];
        }
    }
    *out << '"';
}

}  // namespace zubrik
