// SPDX-License-Identifier: MIT
// The shot's facts from EXIF, through Exiv2's parser of the binary block.
#include "platform/pictures/exif_facts.h"

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/value.hpp>

#include "platform/pictures/exiv2_setup.h"

namespace zubrik {

namespace {

// Texts longer than this are no camera's name or date: a hostile file would fill the status
// line with them.
constexpr qsizetype kLongestText = 100;
constexpr double kLargestFNumber = 1000;
// No lens in air gathers light faster: its numerical aperture would pass 1.
constexpr double kSmallestFNumber = 0.5;
constexpr double kLongestFocalLength = 100'000;  // millimetres
constexpr long kHighestIso = 10'000'000;
// EXIF 2.3: the ISO field holds at most 65535; a camera past it writes that and the real
// value in a field of its own.
constexpr long kIsoTooHighForItsField = 65535;

const Exiv2::Exifdatum* find(const Exiv2::ExifData& data, const char* key) {
    const auto found = data.findKey(Exiv2::ExifKey(key));
    if (found == data.end() || found->count() == 0) return nullptr;
    return &*found;
}

std::optional<QString> text(const Exiv2::ExifData& data, const char* key) {
    const Exiv2::Exifdatum* datum = find(data, key);
    if (datum == nullptr || datum->typeId() != Exiv2::asciiString) return std::nullopt;
    // Up to the first NUL: cameras pad their fields with them.
    std::string bytes = datum->toString();
    if (const auto nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
    QString shown = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control) c = u' ';
    }
    shown = shown.simplified();
    if (shown.isEmpty() || shown.size() > kLongestText) return std::nullopt;
    return shown;
}

// A date of blanks or zeros is the camera saying it had none.
std::optional<QString> date(const Exiv2::ExifData& data, const char* key) {
    std::optional<QString> written = text(data, key);
    if (!written) return std::nullopt;
    for (const QChar c : *written) {
        if (c != u'0' && c != u':' && c != u' ') return written;
    }
    return std::nullopt;
}

std::optional<ExifRational> rational(const Exiv2::ExifData& data, const char* key) {
    const Exiv2::Exifdatum* datum = find(data, key);
    if (datum == nullptr) return std::nullopt;
    const auto* value = dynamic_cast<const Exiv2::URationalValue*>(&datum->value());
    if (value == nullptr || value->value_.empty()) return std::nullopt;
    const Exiv2::URational& first = value->value_.front();
    if (first.first == 0 || first.second == 0) return std::nullopt;
    return ExifRational{first.first, first.second};
}

std::optional<double> positive(const Exiv2::ExifData& data, const char* key, double largest,
                               double smallest = 0) {
    const std::optional<ExifRational> written = rational(data, key);
    if (!written || written->value() > largest || written->value() < smallest) {
        return std::nullopt;
    }
    return written->value();
}

std::optional<long> whole(const Exiv2::ExifData& data, const char* key) {
    const Exiv2::Exifdatum* datum = find(data, key);
    if (datum == nullptr) return std::nullopt;
    const Exiv2::TypeId type = datum->typeId();
    if (type != Exiv2::unsignedShort && type != Exiv2::unsignedLong) return std::nullopt;
    const long value = datum->toLong(0);
    if (value <= 0) return std::nullopt;
    return value;
}

std::optional<int> iso(const Exiv2::ExifData& data) {
    std::optional<long> value = whole(data, "Exif.Photo.ISOSpeedRatings");
    if (!value || *value == kIsoTooHighForItsField) {
        if (auto larger = whole(data, "Exif.Photo.ISOSpeed")) {
            value = larger;
        } else if (auto index = whole(data, "Exif.Photo.RecommendedExposureIndex")) {
            value = index;
        }
    }
    if (!value || *value > kHighestIso) return std::nullopt;
    return int(*value);
}

// Each fact on its own: one Exiv2 cannot give does not cost the others.
template <typename Read>
void tryRead(Read read) {
    try {
        read();
    } catch (...) {
        // The fact stays unknown.
    }
}

}  // namespace

void readExifFacts(const QByteArray& tiff, PictureFacts& facts) {
    prepareExiv2();
    if (tiff.isEmpty()) return;
    Exiv2::ExifData data;
    try {
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                                  static_cast<std::uint32_t>(tiff.size()));
    } catch (...) {
        return;  // what it decoded before it gave up is not to be trusted
    }
    readExifFacts(data, facts);
}

void readExifFacts(const Exiv2::ExifData& data, PictureFacts& facts) {
    tryRead([&] { facts.make = text(data, "Exif.Image.Make"); });
    tryRead([&] { facts.model = text(data, "Exif.Image.Model"); });
    tryRead([&] { facts.lens = text(data, "Exif.Photo.LensModel"); });
    tryRead([&] {
        facts.dateTaken = date(data, "Exif.Photo.DateTimeOriginal");
        if (!facts.dateTaken) facts.dateTaken = date(data, "Exif.Photo.DateTimeDigitized");
    });
    tryRead([&] { facts.exposureTime = rational(data, "Exif.Photo.ExposureTime"); });
    tryRead([&] {
        facts.fNumber = positive(data, "Exif.Photo.FNumber", kLargestFNumber, kSmallestFNumber);
    });
    tryRead([&] { facts.iso = iso(data); });
    tryRead(
        [&] { facts.focalLength = positive(data, "Exif.Photo.FocalLength", kLongestFocalLength); });
    tryRead([&] {
        const std::optional<long> equivalent = whole(data, "Exif.Photo.FocalLengthIn35mmFilm");
        if (equivalent && *equivalent <= kLongestFocalLength) facts.focalLength35mm = *equivalent;
    });
}

}  // namespace zubrik
