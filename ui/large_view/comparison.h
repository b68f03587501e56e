// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSize>

#include <array>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "previews/picture_peaking.h"
#include "previews/viewed_picture.h"

namespace zubrik {

// Two pictures of the large view side by side, each fitted to its half, to tell the better of
// two frames: the picture the view showed on the left, the others the keys step through on the
// right. One half is the current one: the file list's line is its picture, so the window's
// keys act on it and what the window shows next goes there. At 1:1 both halves show the same
// point of their pictures (the same fraction of their width and height), and move together.
class Comparison : public QObject {
    Q_OBJECT
public:
    enum Half { Left = 0, Right = 1 };

    explicit Comparison(PictureDecoder& decoder, QObject* parent = nullptr);

    bool isOn() const { return on_; }
    // Starts with the left half showing `file` (`standIn` until its own decode comes) and the
    // right one empty until the next show; `box` is each half's size in device pixels.
    void start(const FileName& file, const FileIdentity& identity, const QImage& standIn,
               QSize natural, QSize box);
    void stop();
    // Each half is now `box` device pixels large.
    void resize(QSize box);

    Half current() const { return current_; }
    void setCurrent(Half half);
    // Shows the file in the current half, or in the right one while that is still empty (it
    // becomes the current one). The file already there under the same identity is left as it is.
    void show(const FileName& file, const FileIdentity& identity, const QImage& standIn = {},
              QSize natural = {});
    // The file selected now, shown later where show() will put it.
    void await(const FileName& file);
    // The files the current half is likely to show next.
    void decodeAhead(const std::vector<FileName>& paths);

    bool isActualSize() const { return halves_[Left].picture.isActualSize(); }
    // 1:1 at the same fraction of both pictures; back to fitted.
    void showActualSize(QPointF fraction);
    void showFitted();
    // Moves `half` by device pixels, and the other to the same fraction of its picture.
    void panBy(Half half, QPointF devicePixels);

    void setPeaking(bool on);

    const ViewedPicture& picture(Half half) const { return halves_[half].picture; }
    ViewedPicture& picture(Half half) { return halves_[half].picture; }
    const PicturePeaking& peaking(Half half) const { return halves_[half].peaking; }
    FileIdentity identity(Half half) const { return halves_[half].identity; }
    bool isDecoding() const;
    qint64 heldBytes() const;

signals:
    void changed();
    // isDecoding() turned false.
    void decodingDone();

private:
    struct Side {
        explicit Side(PictureDecoder& decoder) : picture(decoder) {}
        ViewedPicture picture;
        PicturePeaking peaking;
        FileIdentity identity;
    };

    void tellIfDone();
    void follow(Half half);
    // Where a file the window shows goes: into the current half, or into the right one while
    // that is empty.
    Half halfFor(const FileName& file);

    bool on_ = false;
    Half current_ = Left;
    std::array<Side, 2> halves_;
};

}  // namespace zubrik
