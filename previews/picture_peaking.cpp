// SPDX-License-Identifier: MIT
#include "previews/picture_peaking.h"

#include "previews/focus_peaking.h"

namespace zubrik {

PeakingOverlay::PeakingOverlay(QObject* parent) : QObject(parent) {
    connect(&queue_, &WorkQueue::becameIdle, this, &PeakingOverlay::becameIdle);
}

void PeakingOverlay::follow(const QImage& picture) {
    const qint64 key = picture.isNull() ? 0 : picture.cacheKey();
    if (key == asked_) return;
    asked_ = key;
    if (key == 0) {
        queue_.dropWaiting();
        overlay_ = {};
        madeOf_ = 0;
        return;
    }
    // The picture is shared with the worker, never written: the copy holds its pixels alive.
    queue_.run<QImage>([picture](const CancelToken&) { return focusPeaking(picture); },
                       [this, key](const QImage& overlay) {
                           if (key != asked_) return;
                           overlay_ = overlay;
                           madeOf_ = key;
                           emit arrived();
                       });
}

QImage PeakingOverlay::overlayOf(const QImage& picture) const {
    if (picture.isNull() || overlay_.isNull() || picture.cacheKey() != madeOf_) return {};
    return overlay_;
}

PicturePeaking::PicturePeaking(QObject* parent) : QObject(parent) {
    for (PeakingOverlay* overlay : {&fitted_, &part_}) {
        connect(overlay, &PeakingOverlay::arrived, this, &PicturePeaking::arrived);
        connect(overlay, &PeakingOverlay::becameIdle, this, [this] {
            if (!isWorking()) emit becameIdle();
        });
    }
}

void PicturePeaking::follow(const ViewedPicture& picture) {
    const bool actual = picture.isActualSize();
    // A stand-in is not the picture's own detail: its overlay would judge the preview's focus.
    fitted_.follow(on_ && !actual && picture.isSharp() ? picture.fittedPicture() : QImage());
    part_.follow(on_ && actual ? picture.actualPart() : QImage());
}

QImage PicturePeaking::fittedOverlay(const ViewedPicture& picture) const {
    if (!on_ || picture.isActualSize()) return {};
    return fitted_.overlayOf(picture.fittedPicture());
}

QImage PicturePeaking::partOverlay(const ViewedPicture& picture) const {
    if (!on_ || !picture.isActualSize()) return {};
    return part_.overlayOf(picture.actualPart());
}

}  // namespace zubrik
