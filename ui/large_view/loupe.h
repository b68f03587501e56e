// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "work/work_queue.h"

namespace zubrik {

// A small frameless window showing the picture at 1:1 around a point, decoded on a worker
// through loadRegion: the part of a large photo under the cursor, pixel for pixel.
class Loupe : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 256;  // logical pixels

    explicit Loupe(PictureDecoder& decoder, QWidget* parent = nullptr);

    // Shows the picture's pixels around naturalPoint, the window centred on globalCentre.
    void showAt(const FileName& path, QSize natural, QPointF naturalPoint, QPoint globalCentre);

    // The natural rectangle the loupe stands for, and the part of it decoded so far.
    QRect wantedRect() const { return wanted_; }
    QRect partRect() const { return partRect_; }
    const QImage& part() const { return part_; }
    bool isDecoding() const { return decodes_.busy(); }
    // What the loupe says instead of the pixels when its part is not decoded; empty otherwise.
    QString note() const { return note_; }

signals:
    // isDecoding() turned false.
    void decodingDone();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PictureDecoder& decoder_;
    FileName path_;
    QRect wanted_;
    QImage part_;
    QRect partRect_;
    QString note_;
    // The newest part asked for is decoded, not every one the pointer passed.
    WorkQueue decodes_{Waiting::NewestWins};
};

}  // namespace zubrik
