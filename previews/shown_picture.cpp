// SPDX-License-Identifier: MIT
#include "previews/shown_picture.h"

#include <algorithm>
#include <utility>

namespace zubrik {

ShownPicture::ShownPicture(PictureDecoder& decoder, QObject* parent)
    : QObject(parent), decoder_(decoder), cache_(decoder) {
    cache_.setDelivery([this](const FileName& path, const PreviewScale& scale,
                              const Preview& picture) { received(path, scale, picture); });
    connect(&cache_, &PreviewCache::askedAnswered, this, &ShownPicture::sayIfIdle);
    connect(&thumbnails_, &WorkQueue::becameIdle, this, &ShownPicture::sayIfIdle);
}

ShownPicture::~ShownPicture() { stop(); }

void ShownPicture::stop() {
    cache_.stop();
    thumbnails_.cancelAll();
    thumbnailsAhead_.cancelAll();
    arrival_.reset();
}

void ShownPicture::ask(const FileName& path, const PreviewScale& scale) {
    asked_ = path;
    scale_ = scale;
    waiting_ = true;
    quietRecheck_ = false;
    onScreen_.reset();
    thumbnailShown_ = false;
    thumbnailAsked_.cancel();
    busy_ = true;
    // Decoded ahead, being decoded, or decoded now: the window stays live meanwhile.
    cache_.ask(path, scale);
    // Not kept: the file is read, and its head holds the thumbnail, unless it was read ahead.
    if (arrival_ && arrival_->path == path && arrival_->scale == scale) return;
    if (keptThumbnail(path, scale) != nullptr) {
        // Shown from an event of its own, as every picture is.
        QMetaObject::invokeMethod(
            this,
            [this, path, scale] {
                if (const Preview* kept = keptThumbnail(path, scale)) {
                    thumbnailRead(path, scale, Preview(*kept));
                }
            },
            Qt::QueuedConnection);
        return;
    }
    askThumbnail();
}

void ShownPicture::decodeAhead(const std::vector<FileName>& paths, const PreviewScale& scale) {
    cache_.decodeAhead(paths, scale);
    // What was asked ahead before and not started is of no use now.
    thumbnailsAhead_.dropWaiting();
    for (const FileName& path : paths) {
        if (keptThumbnail(path, scale) == nullptr) readThumbnailAhead(path, scale);
    }
}

namespace {

Preview readThumbnail(PictureDecoder& decoder, const FileName& path, const PreviewScale& scale,
                      const CancelToken& asked) {
    Preview thumbnail;
    thumbnail.thumbnail = true;
    thumbnail.error = ErrorNumber::InvalidPicture;
    if (asked.cancelled()) return thumbnail;
    // Taken before the read, as for the picture: a change meanwhile makes it stale.
    thumbnail.file = decoder.pictureIdentity(path);
    if (asked.cancelled() || !thumbnail.file.exists) return thumbnail;
    Thumbnail read = decoder.loadThumbnail(
        path, [scale](QSize natural) { return decodeSizeFor(scale, natural); });
    static_cast<LoadedPicture&>(thumbnail) = std::move(read.picture);
    thumbnail.image.setDevicePixelRatio(scale.pixelRatio);
    thumbnail.facts = std::move(read.facts);
    return thumbnail;
}

}  // namespace

void ShownPicture::readThumbnailAhead(const FileName& path, const PreviewScale& scale) {
    thumbnailsAhead_.run<Preview>(
        [&decoder = decoder_, path, scale](const CancelToken& asked) {
            return readThumbnail(decoder, path, scale, asked);
        },
        [this, path, scale](const Preview& thumbnail) { thumbnailCame(path, scale, thumbnail); });
}

const Preview* ShownPicture::keptThumbnail(const FileName& path, const PreviewScale& scale) const {
    const auto kept =
        std::find_if(keptThumbnails_.begin(), keptThumbnails_.end(),
                     [&](const auto& k) { return k.path == path && k.scale == scale; });
    return kept == keptThumbnails_.end() ? nullptr : &kept->thumbnail;
}

void ShownPicture::thumbnailCame(const FileName& path, const PreviewScale& scale,
                                 const Preview& thumbnail) {
    if (thumbnail.error == ErrorNumber::Success && !thumbnail.image.isNull()) {
        std::erase_if(keptThumbnails_,
                      [&](const auto& k) { return k.path == path && k.scale == scale; });
        keptThumbnails_.push_back({path, scale, thumbnail});
        if (keptThumbnails_.size() > kMostThumbnails)
            keptThumbnails_.erase(keptThumbnails_.begin());
    }
    thumbnailRead(path, scale, thumbnail);
}

void ShownPicture::askThumbnail() {
    thumbnailAsked_ = thumbnails_.run<Preview>(
        [&decoder = decoder_, path = asked_, scale = scale_](const CancelToken& asked) {
            return readThumbnail(decoder, path, scale, asked);
        },
        [this, path = asked_, scale = scale_](const Preview& thumbnail) {
            thumbnailCame(path, scale, thumbnail);
        });
}

void ShownPicture::thumbnailRead(const FileName& path, const PreviewScale& scale,
                                 const Preview& thumbnail) {
    const bool asked = path == asked_ && scale == scale_;
    // The picture itself is on screen or on its way: the thumbnail is of no use any more.
    const bool pictureCame = !waiting_ || quietRecheck_ || thumbnailShown_ ||
                             (arrival_ && arrival_->path == asked_ && arrival_->scale == scale_);
    // A thumbnail that is missing or damaged says nothing: the picture itself will.
    const bool usable = thumbnail.error == ErrorNumber::Success && !thumbnail.image.isNull();
    if (asked && !pictureCame && usable) {
        thumbnailShown_ = true;
        onScreen_ = thumbnail.file;
        emit arrived(path, scale, thumbnail);
    }
    sayIfIdle();
}

void ShownPicture::clear() {
    waiting_ = false;
    quietRecheck_ = false;
    onScreen_.reset();
    thumbnailShown_ = false;
    thumbnailAsked_.cancel();
    sayIfIdle();
}

void ShownPicture::recheck() {
    if (!onScreen_ || waiting_) return;
    quietRecheck_ = true;
    waiting_ = true;
    busy_ = true;
    cache_.ask(asked_, scale_);
}

bool ShownPicture::idle() const {
    return !waiting_ && !arrival_ && !handOverPosted_ && !cache_.checking() && thumbnails_.idle();
}

void ShownPicture::received(const FileName& path, const PreviewScale& scale,
                            const Preview& picture) {
    arrival_ = Arrival{path, scale, picture};
    // Handed over from an event of our own: the cache may deliver within an ask, and the
    // window must not show a picture in the middle of asking for it.
    if (std::exchange(handOverPosted_, true)) return;
    QMetaObject::invokeMethod(this, &ShownPicture::handOver, Qt::QueuedConnection);
}

void ShownPicture::handOver() {
    handOverPosted_ = false;
    const std::optional<Arrival> arrival = std::exchange(arrival_, std::nullopt);
    if (arrival) {
        const Preview& picture = arrival->picture;
        const bool asked = arrival->path == asked_ && arrival->scale == scale_;
        // Once shown, a picture comes again only when its file turned out to have changed.
        const bool correction = asked && !waiting_ && onScreen_ && !(picture.file == *onScreen_);
        const bool faulty = picture.error != ErrorNumber::Success || picture.image.isNull();
        if (asked && (waiting_ || correction)) {
            waiting_ = false;
            thumbnailShown_ = false;
            // Looked at again: the picture on screen still stands for its file.
            const bool unchanged = std::exchange(quietRecheck_, false) &&
                                   picture.error == ErrorNumber::Success && onScreen_ &&
                                   picture.file == *onScreen_;
            if (!unchanged) {
                onScreen_ = faulty ? std::nullopt : std::optional<FileIdentity>(picture.file);
                emit arrived(arrival->path, arrival->scale, picture);
            }
        }
    }
    sayIfIdle();
}

void ShownPicture::sayIfIdle() {
    if (!busy_ || !idle()) return;
    busy_ = false;
    emit becameIdle();
}

}  // namespace zubrik
