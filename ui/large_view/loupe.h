// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "previews/loupe_picture.h"

namespace zubrik {

// A small frameless window showing the picture at 1:1 around a point: the part of a large photo
// under the cursor, pixel for pixel, once read; until then the preview's pixels of that place
// enlarged, marked as still reading.
class Loupe : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 256;  // logical pixels

    explicit Loupe(PictureDecoder& decoder, QWidget* parent = nullptr);

    // Shows the picture's pixels around naturalPoint, the window centred on globalCentre;
    // `preview`, the file's preview, stands in until they are read.
    void showAt(const FileName& path, QSize natural, QPointF naturalPoint, QPoint globalCentre,
                const QImage& preview = {});

    // The natural rectangle the loupe stands for, and the part of it decoded so far.
    QRect wantedRect() const { return picture_.wantedRect(); }
    QRect partRect() const { return picture_.partRect(); }
    const QImage& part() const { return picture_.part(); }
    bool isDecoding() const { return picture_.isDecoding(); }
    // The preview enlarged is shown, marked, while the part is read.
    bool isLoading() const { return picture_.isLoading(); }
    const QImage& standIn() const { return picture_.standIn(); }
    // What the loupe says instead of the pixels when its part is not decoded; empty otherwise.
    QString note() const;
    // The mark over the preview enlarged; empty while the 1:1 pixels are shown.
    QString loadingMark() const;

signals:
    // isDecoding() turned false.
    void decodingDone();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    LoupePicture picture_;
};

}  // namespace zubrik
