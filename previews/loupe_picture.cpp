// SPDX-License-Identifier: MIT
#include "previews/loupe_picture.h"

#include <QPainter>

#include <cmath>

namespace zubrik {

LoupePicture::LoupePicture(PictureDecoder& decoder, QObject* parent)
    : QObject(parent), decoder_(decoder) {
    connect(&decodes_, &WorkQueue::becameIdle, this, &LoupePicture::decodingDone);
}

bool LoupePicture::isLoading() const {
    if (wanted_.isEmpty() || declined_ != ErrorNumber::Success) return false;
    const QRect inside = wanted_.intersected(QRect(QPoint(0, 0), natural_));
    return !inside.isEmpty() && (part_.isNull() || partRect_ != inside);
}

void LoupePicture::ask(const FileName& path, QSize natural, QRect wanted, const QImage& preview) {
    if (path == path_ && wanted == wanted_) return;
    if (path != path_) {
        part_ = {};
        partRect_ = {};
        declined_ = ErrorNumber::Success;
    }
    path_ = path;
    natural_ = natural;
    wanted_ = wanted;
    preview_ = preview;
    makeStandIn();
    emit changed();
    // Each part of a picture too large at 1:1 is declined alike: none is asked for again.
    if (declined_ != ErrorNumber::Success) return;
    const QRect inside = wanted.intersected(QRect(QPoint(0, 0), natural));
    if (inside.isEmpty()) return;
    decodes_.run<LoadedPicture>(
        [this, path, inside](const CancelToken&) {
            return decoder_.loadRegion(path, inside, inside.size());
        },
        [this, path, inside](const LoadedPicture& picture) {
            // A part of a file no longer asked for is dropped.
            if (path != path_) return;
            if (picture.error == ErrorNumber::TooLargeAtActualSize) {
                declined_ = picture.error;
                part_ = {};
                partRect_ = {};
                makeStandIn();
                emit changed();
                return;
            }
            if (picture.error != ErrorNumber::Success) return;
            part_ = picture.image;
            partRect_ = inside;
            makeStandIn();
            emit changed();
        });
}

void LoupePicture::clear() {
    decodes_.dropWaiting();
    path_ = {};
    natural_ = {};
    wanted_ = {};
    preview_ = {};
    standIn_ = {};
    part_ = {};
    partRect_ = {};
    declined_ = ErrorNumber::Success;
}

void LoupePicture::makeStandIn() {
    standIn_ = {};
    if (!isLoading() || preview_.isNull() || natural_.isEmpty()) return;
    // The wanted rectangle in the preview's pixels: a few of them, drawn large.
    const double scaleX = double(preview_.width()) / natural_.width();
    const double scaleY = double(preview_.height()) / natural_.height();
    const QRectF from(wanted_.x() * scaleX, wanted_.y() * scaleY, wanted_.width() * scaleX,
                      wanted_.height() * scaleY);
    QImage enlarged(wanted_.size(), QImage::Format_RGB32);
    enlarged.fill(Qt::black);
    QPainter painter(&enlarged);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(wanted_.size())), preview_, from);
    painter.end();
    standIn_ = enlarged;
}

}  // namespace zubrik
