// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>

#include "previews/viewed_picture.h"
#include "work/work_queue.h"

namespace zubrik {

// Focus peaking's overlay of one picture, made on a worker. It answers for the picture it was
// asked for last: an overlay still coming for an earlier one is never handed back, and the
// overlay kept is given out only beside the very picture it was made of.
class PeakingOverlay : public QObject {
    Q_OBJECT
public:
    explicit PeakingOverlay(QObject* parent = nullptr);

    // Makes the overlay of `picture`, unless it has it already or it is coming; a null picture
    // lets the overlay go.
    void follow(const QImage& picture);
    void clear() { follow(QImage()); }
    // The overlay if it was made of `picture` (these pixels, not others of the same size);
    // else a null picture.
    QImage overlayOf(const QImage& picture) const;
    bool isWorking() const { return queue_.busy(); }
    qint64 heldBytes() const { return overlay_.sizeInBytes(); }

signals:
    void arrived();
    void becameIdle();

private:
    WorkQueue queue_{Waiting::NewestWins};
    qint64 asked_ = 0;   // the picture asked for last, by its cache key; 0 for none
    qint64 madeOf_ = 0;  // the picture overlay_ is of
    QImage overlay_;
};

// The overlays of what the large view paints of a picture: of the fitted picture, or at 1:1 of
// the part shown, whichever is on screen while peaking is on; nothing while it is off.
class PicturePeaking : public QObject {
    Q_OBJECT
public:
    explicit PicturePeaking(QObject* parent = nullptr);

    void setOn(bool on) { on_ = on; }
    bool isOn() const { return on_; }
    // Told whenever the picture changed, and when peaking is turned on or off.
    void follow(const ViewedPicture& picture);

    // The overlays of what `picture` holds now; null where there is none of it (yet).
    QImage fittedOverlay(const ViewedPicture& picture) const;
    QImage partOverlay(const ViewedPicture& picture) const;
    bool isWorking() const { return fitted_.isWorking() || part_.isWorking(); }
    qint64 heldBytes() const { return fitted_.heldBytes() + part_.heldBytes(); }

signals:
    // An overlay came: the view paints it.
    void arrived();
    // isWorking() turned false.
    void becameIdle();

private:
    bool on_ = false;
    PeakingOverlay fitted_;
    PeakingOverlay part_;
};

}  // namespace zubrik
