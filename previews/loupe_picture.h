// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "work/work_queue.h"

namespace zubrik {

// What the loupe shows: the part of a file at 1:1 around a point, decoded on a worker, and
// until it is read (seconds on a slow card) the preview's pixels of that place, enlarged.
class LoupePicture : public QObject {
    Q_OBJECT
public:
    explicit LoupePicture(PictureDecoder& decoder, QObject* parent = nullptr);

    // The natural rectangle `wanted` of the file, a picture of natural size `natural`;
    // `preview` is that file's preview, standing for the whole picture.
    void ask(const FileName& path, QSize natural, QRect wanted, const QImage& preview);
    // Nothing is asked or kept any more.
    void clear();

    QRect wantedRect() const { return wanted_; }
    // The part read so far, and the natural rectangle it covers.
    const QImage& part() const { return part_; }
    QRect partRect() const { return partRect_; }
    // The preview's pixels of the wanted rectangle, enlarged to its size; null once the part
    // for it is in, or when there is no preview.
    const QImage& standIn() const { return standIn_; }
    // The part for the place asked is still being read.
    bool isLoading() const;
    bool isDecoding() const { return decodes_.busy(); }
    // Why the part is not shown, when it cannot be; empty otherwise.
    ErrorNumber declined() const { return declined_; }

signals:
    void changed();
    // isDecoding() turned false.
    void decodingDone();

private:
    void makeStandIn();

    PictureDecoder& decoder_;
    FileName path_;
    QSize natural_;
    QRect wanted_;
    QImage preview_;
    QImage standIn_;
    QImage part_;
    QRect partRect_;
    ErrorNumber declined_ = ErrorNumber::Success;
    // The newest part asked for is decoded, not every one the pointer passed.
    WorkQueue decodes_{Waiting::NewestWins};
};

}  // namespace zubrik
