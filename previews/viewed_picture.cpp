// SPDX-License-Identifier: MIT
#include "previews/viewed_picture.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <memory>
#include <utility>

#include "previews/enlarge.h"
#include "previews/view_geometry.h"

namespace zubrik {

namespace {

// Posted to start the decodes ahead; nothing else is posted here.
constexpr QEvent::Type kStartAhead = QEvent::User;

// Runs on a worker: the picture at the view's device size `box`.
LoadedPicture decodeFittedTo(PictureDecoder& decoder, const FileName& path, QSize box) {
    LoadedPicture picture = decoder.loadPicture(
        path, [box](QSize natural) { return decodeSizeForFit(natural, fitInside(natural, box)); });
    // What the DCT scale left short is made up here, on the worker.
    const QSize fitted = fitInside(picture.naturalSize, box);
    if (!picture.image.isNull() && !fitted.isEmpty() && picture.image.size() != fitted) {
        picture.image = enlarged(picture.image, fitted);
    }
    return picture;
}

bool isGood(const LoadedPicture& picture) {
    return picture.error == ErrorNumber::Success && !picture.image.isNull();
}

}  // namespace

ViewedPicture::ViewedPicture(PictureDecoder& decoder, QObject* parent)
    : QObject(parent), decoder_(decoder) {
    for (WorkQueue* decodes : {&fits_, &parts_, &aheads_, &partsAheadQueue_}) {
        connect(decodes, &WorkQueue::becameIdle, this, &ViewedPicture::tellIfDone);
    }
}

qint64 ViewedPicture::heldBytes() const {
    qint64 bytes = fitted_.sizeInBytes() + part_.sizeInBytes();
    for (const Ahead& ahead : kept_) bytes += ahead.picture.image.sizeInBytes();
    for (const Part& part : partsAhead_) {
        // The part shown may be one of them: its pixels are held once.
        if (part.image.cacheKey() != part_.cacheKey()) bytes += part.image.sizeInBytes();
    }
    return bytes;
}

std::vector<FileName> ViewedPicture::filesAhead() const {
    std::vector<FileName> files;
    for (const Ahead& ahead : kept_) files.push_back(ahead.path);
    return files;
}

bool ViewedPicture::isDecoding() const {
    return startPosted_ || fits_.busy() || parts_.busy() || aheads_.busy() ||
           partsAheadQueue_.busy();
}

void ViewedPicture::tellIfDone() {
    decodePartsAheadIfIdle();
    if (!isDecoding()) emit decodingDone();
}

void ViewedPicture::open(QSize box) {
    const bool opening = !open_;
    open_ = true;
    if (box == box_ && !opening) return;
    const bool resized = box != box_;
    box_ = box;
    if (resized) {
        // The pictures ahead are of the old size: the files are decoded again at the new one.
        std::erase_if(kept_, [box](const Ahead& ahead) { return ahead.box != box; });
        for (const Coming& coming : coming_) coming.token.cancel();
        coming_.clear();
        if (!natural_.isEmpty()) centre_ = clampedCentre(centre_, natural_, box_);
    }
    if (resized || fittedGeneration_ != generation_ || !sharp_) decodeFitted();
    decodePartIfNeeded();
    decodeAhead(std::vector<FileName>(wanted_));
}

void ViewedPicture::close() {
    open_ = false;
    ++generation_;
    fits_.dropWaiting();
    parts_.dropWaiting();
    aheads_.cancelAll();
    partsAheadQueue_.cancelAll();
    coming_.clear();
    kept_.clear();
    wanted_.clear();
    waiting_ = false;
    path_ = {};
    actual_ = false;
    beenActual_ = false;
    clear();
    if (!isDecoding()) emit decodingDone();
}

void ViewedPicture::clear() {
    natural_ = {};
    fitted_ = {};
    pictureFile_ = {};
    sharp_ = false;
    part_ = {};
    partRect_ = {};
    partComing_ = {};
    partDeclined_ = false;
    partsAhead_.clear();
    partsAheadComing_.clear();
    partsAheadQueue_.cancelAll();
}

void ViewedPicture::show(const FileName& path, const FileIdentity& identity, const QImage& standIn,
                         QSize natural) {
    path_ = path;
    ++generation_;
    waiting_ = false;
    // The pictures of the file before stay on screen until this one's come.
    partComing_ = {};
    fits_.dropWaiting();
    parts_.dropWaiting();
    partsAhead_.clear();
    partsAheadComing_.clear();
    partsAheadQueue_.cancelAll();
    if (path.isEmpty()) {
        clear();
        emit changed();
        return;
    }
    if (!open_ || !identity.exists) {
        decodeFitted();
        return;
    }
    if (showKept(identity)) return;
    // A smaller picture of this very file, until the sharp one comes.
    if (!standIn.isNull() && !natural.isEmpty()) {
        LoadedPicture quick;
        quick.naturalSize = natural;
        quick.image = standIn;
        takeFitted(generation_, quick, false);
    }
    if ((startPosted_ && isWanted(path)) || isComing(path)) {
        waiting_ = true;
        waitedIdentity_ = identity;
        return;
    }
    decodeFitted();
}

void ViewedPicture::await(const FileName& path) {
    if (path == path_) return;
    path_ = path;
    ++generation_;
    waiting_ = false;
    partComing_ = {};
    fits_.dropWaiting();
    parts_.dropWaiting();
    partsAhead_.clear();
    partsAheadComing_.clear();
    partsAheadQueue_.cancelAll();
}

bool ViewedPicture::showKept(const FileIdentity& identity) {
    const auto kept = std::find_if(kept_.begin(), kept_.end(), [this](const Ahead& ahead) {
        return ahead.path == path_ && ahead.box == box_;
    });
    if (kept == kept_.end() || !(kept->identity == identity)) return false;
    const LoadedPicture picture = std::move(kept->picture);
    kept_.erase(kept);
    takeFitted(generation_, picture, true);
    return true;
}

bool ViewedPicture::isWanted(const FileName& path) const {
    return std::find(wanted_.begin(), wanted_.end(), path) != wanted_.end();
}

bool ViewedPicture::isComing(const FileName& path) const {
    return std::any_of(coming_.begin(), coming_.end(), [&](const Coming& coming) {
        return coming.path == path && coming.box == box_;
    });
}

void ViewedPicture::decodeAhead(const std::vector<FileName>& paths) {
    if (!open_) return;
    wanted_.clear();
    for (const FileName& path : paths) {
        if (int(wanted_.size()) == kAheadPictures) break;
        if (!path.isEmpty() && !isWanted(path)) wanted_.push_back(path);
    }
    std::erase_if(kept_, [this](const Ahead& ahead) { return !isWanted(ahead.path); });
    std::erase_if(coming_, [this](const Coming& coming) {
        // The one the file shown waits for goes on.
        const bool keep = isWanted(coming.path) || (waiting_ && coming.path == path_);
        if (!keep) coming.token.cancel();
        return !keep;
    });
    postStart();
}

void ViewedPicture::postStart() {
    if (startPosted_) return;
    startPosted_ = true;
    // Started after the paint the file just shown asked for (its update is posted at low
    // priority too, and before), so that the decodes do not slow that paint down.
    QCoreApplication::postEvent(this, new QEvent(kStartAhead), Qt::LowEventPriority);
}

void ViewedPicture::customEvent(QEvent* event) {
    if (event->type() != kStartAhead) {
        QObject::customEvent(event);
        return;
    }
    startPosted_ = false;
    startAhead();
    // A file shown that waited for a decode no longer asked for decodes on its own.
    if (waiting_ && !isComing(path_)) decodeFitted();
    tellIfDone();
}

void ViewedPicture::startAhead() {
    if (!open_) return;
    for (const FileName& path : wanted_) {
        if (isComing(path)) continue;
        if (std::any_of(kept_.begin(), kept_.end(),
                        [&](const Ahead& ahead) { return ahead.path == path; })) {
            continue;
        }
        // The file on screen, sharp, needs no second picture.
        if (path == path_ && sharp_ && fittedGeneration_ == generation_) continue;
        const QSize box = box_;
        // The identity goes back beside the picture; the queue's hand-back orders it.
        auto identity = std::make_shared<FileIdentity>();
        const CancelToken token = aheads_.run<LoadedPicture>(
            [this, path, box, identity](const CancelToken& asked) {
                // Passed by while it waited: not decoded at all.
                if (asked.cancelled()) return LoadedPicture{};
                // Looked at before the decode: a file changed during it is not taken for this one.
                *identity = decoder_.pictureIdentity(path);
                return decodeFittedTo(decoder_, path, box);
            },
            [this, path, box, identity](const LoadedPicture& picture) {
                aheadArrived(path, box, *identity, picture);
            });
        coming_.push_back(Coming{path, box, token});
    }
}

void ViewedPicture::aheadArrived(const FileName& path, QSize box, const FileIdentity& identity,
                                 const LoadedPicture& picture) {
    std::erase_if(coming_,
                  [&](const Coming& coming) { return coming.path == path && coming.box == box; });
    const bool usable = isGood(picture) && box == box_;
    if (waiting_ && path == path_) {
        waiting_ = false;
        if (usable && identity == waitedIdentity_) {
            takeFitted(generation_, picture, true);
        } else {
            decodeFitted();
        }
        return;
    }
    if (usable && isWanted(path)) kept_.push_back(Ahead{path, box, identity, picture});
}

void ViewedPicture::decodeFitted() {
    waiting_ = false;
    if (path_.isEmpty() || !open_) return;
    const int generation = generation_;
    fits_.run<LoadedPicture>(
        [this, path = path_, box = box_](const CancelToken&) {
            return decodeFittedTo(decoder_, path, box);
        },
        [this, generation](const LoadedPicture& picture) {
            takeFitted(generation, picture, true);
        });
}

void ViewedPicture::takeFitted(int generation, const LoadedPicture& picture, bool sharp) {
    if (generation != generation_) return;
    const bool newFile = generation != fittedGeneration_;
    fittedGeneration_ = generation;
    const bool good = isGood(picture);
    // A failed sharp decode leaves no stand-in behind: the view says what it says of a fault.
    natural_ = good ? picture.naturalSize : QSize();
    fitted_ = good ? picture.image : QImage();
    pictureFile_ = good ? path_ : FileName();
    sharp_ = sharp || !good;
    if (newFile) {
        // A part of the same place of the file before is not this file's.
        part_ = {};
        partRect_ = {};
        partDeclined_ = false;
        if (actual_ && good) {
            centre_ = clampedCentre(QPointF(relativeCentre_.x() * natural_.width(),
                                            relativeCentre_.y() * natural_.height()),
                                    natural_, box_);
        }
    }
    decodePartIfNeeded();
    emit changed();
    // The parts ahead wait for the decodes ahead the caller is about to ask for.
    if (sharp_ && beenActual_) postStart();
}

void ViewedPicture::decodePartIfNeeded() {
    if (!actual_ || natural_.isEmpty() || partDeclined_ || !open_) return;
    const QRect visible = visiblePart(centre_, natural_, box_);
    if (visible.isEmpty()) return;
    if (!part_.isNull() && partRect_.contains(visible)) return;
    for (const Part& ahead : partsAhead_) {
        if (ahead.rect.contains(visible)) {
            part_ = ahead.image;
            partRect_ = ahead.rect;
            return;
        }
    }
    if (!partComing_.isEmpty() && partComing_.contains(visible)) return;
    // Moved elsewhere: the parts ahead are of no more use for this file.
    partsAhead_.clear();
    const QRect wanted = partToDecode(centre_, natural_, box_);
    partComing_ = wanted;
    const int generation = generation_;
    parts_.run<LoadedPicture>(
        [this, path = path_, wanted](const CancelToken&) {
            return decoder_.loadRegion(path, wanted, wanted.size());
        },
        [this, generation, wanted](const LoadedPicture& picture) {
            if (wanted == partComing_) partComing_ = {};
            if (generation != generation_ || !actual_) return;
            if (picture.error == ErrorNumber::TooLargeAtActualSize) {
                // The fitted picture, enlarged, stays; the view says why it is not sharper.
                partDeclined_ = true;
                emit changed();
                return;
            }
            if (!isGood(picture)) return;
            part_ = picture.image;
            partRect_ = wanted;
            emit changed();
            // The view may have moved on while it decoded.
            decodePartIfNeeded();
        });
}

void ViewedPicture::decodePartsAheadIfIdle() {
    if (!open_ || !beenActual_ || actual_ || partDeclined_ || path_.isEmpty() || !sharp_ ||
        fittedGeneration_ != generation_ || natural_.isEmpty()) {
        return;
    }
    if (startPosted_ || fits_.busy() || aheads_.busy() || partsAheadQueue_.busy()) return;
    const QPointF points[] = {
        QPointF(relativeCentre_.x() * natural_.width(), relativeCentre_.y() * natural_.height()),
        QPointF(natural_.width() / 2.0, natural_.height() / 2.0)};
    for (const QPointF& point : points) {
        if (int(partsAhead_.size() + partsAheadComing_.size()) >= kPartsAhead) return;
        const QPointF centre = clampedCentre(point, natural_, box_);
        const QRect visible = visiblePart(centre, natural_, box_);
        const auto covers = [&](const QRect& rect) { return rect.contains(visible); };
        if (std::any_of(partsAhead_.begin(), partsAhead_.end(),
                        [&](const Part& part) { return covers(part.rect); }) ||
            std::any_of(partsAheadComing_.begin(), partsAheadComing_.end(), covers)) {
            continue;
        }
        const QRect wanted = partToDecode(centre, natural_, box_);
        partsAheadComing_.push_back(wanted);
        const int generation = generation_;
        partsAheadQueue_.run<LoadedPicture>(
            [this, path = path_, wanted](const CancelToken& asked) {
                if (asked.cancelled()) return LoadedPicture{};
                return decoder_.loadRegion(path, wanted, wanted.size());
            },
            [this, generation, wanted](const LoadedPicture& picture) {
                if (generation != generation_) return;
                std::erase(partsAheadComing_, wanted);
                if (picture.error == ErrorNumber::TooLargeAtActualSize) {
                    partDeclined_ = true;
                    return;
                }
                if (isGood(picture)) partsAhead_.push_back(Part{wanted, picture.image});
            });
    }
}

void ViewedPicture::showActualSize(QPointF naturalPoint) {
    if (natural_.isEmpty()) return;
    actual_ = true;
    beenActual_ = true;
    centre_ = clampedCentre(naturalPoint, natural_, box_);
    relativeCentre_ = QPointF(centre_.x() / natural_.width(), centre_.y() / natural_.height());
    decodePartIfNeeded();
    emit changed();
}

void ViewedPicture::showFitted() {
    actual_ = false;
    part_ = {};
    partRect_ = {};
    partComing_ = {};
    parts_.dropWaiting();
    emit changed();
    decodePartsAheadIfIdle();
}

void ViewedPicture::panBy(QPointF devicePixels) {
    if (natural_.isEmpty()) return;
    centre_ = clampedCentre(centre_ + devicePixels, natural_, box_);
    relativeCentre_ = QPointF(centre_.x() / natural_.width(), centre_.y() / natural_.height());
    decodePartIfNeeded();
    emit changed();
}

}  // namespace zubrik
