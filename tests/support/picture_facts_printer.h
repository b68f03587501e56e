// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>

#include "platform/pictures/picture_facts.h"

namespace zubrik {

// Every field, "?" for an unknown one, so that a failed comparison shows which differs.
inline void PrintTo(const PictureFacts& facts, std::ostream* out) {
    // Takes a value that tests true when set and yields its content through *, as std::optional
    // does. The show callback runs only for a set value, so none of them has to handle an unknown
    // one.
    const auto field = [out](const char* name, const auto& value, auto show) {
        *out << name << '=';
        if (value) {
            show(*value);
        } else {
            *out << '?';
        }
        *out << ' ';
    };
    const auto text = [out](const QString& s) { *out << '"' << s.toStdString() << '"'; };
    const auto number = [out](auto n) { *out << n; };
    field("size", facts.pixelSize, [out](QSize s) { *out << s.width() << 'x' << s.height(); });
    field("bytes", facts.fileBytes, number);
    // Milliseconds are included so that two times within the same second still read differently.
    field("modified", facts.modified,
          [out](const QDateTime& t) { *out << t.toString(Qt::ISODateWithMs).toStdString(); });
    field("taken", facts.dateTaken, text);
    field("make", facts.make, text);
    field("model", facts.model, text);
    field("lens", facts.lens, text);
    // The fraction is printed as stored, not reduced: 10/600 and 1/60 stay distinct.
    field("exposure", facts.exposureTime,
          [out](ExifRational r) { *out << r.numerator << '/' << r.denominator; });
    field("f", facts.fNumber, number);
    field("iso", facts.iso, number);
    field("focal", facts.focalLength, number);
    field("focal35", facts.focalLength35mm, number);
}

}  // namespace zubrik
