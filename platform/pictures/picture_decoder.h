// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

#include "platform/error_number.h"
#include "platform/file_identity.h"
#include "platform/file_name.h"
#include "platform/pictures/picture_facts.h"

namespace zubrik {

// Whether the file held all of its picture. One cut short (a card pulled during a write, a
// download broken off) still shows what it has, the rest filled in by the decoder.
enum class Completeness { Whole, CutShort };

struct LoadedPicture {
    ErrorNumber error = ErrorNumber::Success;
    QSize naturalSize;                                // the size as shown, orientation applied
    QImage image;                                     // decoded at the size asked for
    Completeness completeness = Completeness::Whole;  // told by loadPicture only
};

// Given a picture's natural size, the size in device pixels to decode it at.
using DecodeSizeFor = std::function<QSize(QSize naturalSize)>;

// The small picture a camera keeps in a JPEG's EXIF, standing in for the picture while the
// file is read: decoded at the size the whole picture would be, and marked as such wherever
// it is shown. naturalSize is the whole picture's.
struct Thumbnail {
    LoadedPicture picture;  // InvalidPicture when the file keeps none that decodes whole
    PictureFacts facts;     // as readFacts tells them, from the same few bytes
};

// Decoding pictures. Safe to call from any thread, several at once: it shows nothing and
// touches no widget.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;

    virtual LoadedPicture loadPicture(const FileName& path, const DecodeSizeFor& sizeFor) = 0;
    // The part `region` of the picture, in its natural coordinates (upright, as loadPicture
    // shows it), decoded so that the whole region would be `size` device pixels: 1:1 when they
    // are equal. Only what lies inside the picture is decoded, at that scale, so the image is
    // smaller than `size` where the region passes an edge. A region or size that is empty, or
    // a region wholly outside the picture, gives InvalidPicture.
    virtual LoadedPicture loadRegion(const FileName& path, QRect region, QSize size) = 0;
    // The file a decode of path would read now, links followed; an empty identity when there
    // is none. A picture decoded earlier stands for the file only while this is unchanged.
    virtual FileIdentity pictureIdentity(const FileName& path) = 0;
    // What is known of the picture without decoding it: sizes, dates, camera, exposure.
    virtual PictureFacts readFacts(const FileName& path) = 0;
    // The file's EXIF thumbnail, from the head of the file alone (64 KB, at most 128 KB): on a
    // card that is read in milliseconds where the whole file takes a second. A decoder that
    // reads none has none.
    virtual Thumbnail loadThumbnail(const FileName& path, const DecodeSizeFor& sizeFor) {
        (void)path;
        (void)sizeFor;
        return Thumbnail{LoadedPicture{ErrorNumber::InvalidPicture, {}, {}}, {}};
    }
};

}  // namespace zubrik
