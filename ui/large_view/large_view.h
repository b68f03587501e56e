// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "previews/picture_peaking.h"
#include "previews/viewed_picture.h"
#include "ui/large_view/comparison.h"

class QLabel;
class QPainter;
class QScreen;

namespace zubrik {

// A window of its own showing one picture as large as the screen allows, and at 1:1 around a
// point to judge its focus. It paints what its ViewedPicture holds and passes the keys on: the
// keys that sort (1 to 5, Up and Down when fitted, Ctrl+Z) as signals, the rest to the picture.
class LargeView : public QWidget {
    Q_OBJECT
public:
    explicit LargeView(PictureDecoder& decoder, QWidget* parent = nullptr);

    // Shows the window maximised on the screen given (the primary one when none).
    void openOn(QScreen* screen);
    // Shows the file fitted, or at 1:1 at the same place of it if the view is at 1:1; an empty
    // name shows nothing. `identity` is the file as the caller knows it: a picture decoded
    // ahead stands for the file, and is shown at once, only if it was decoded from that file.
    // `standIn`, a smaller picture of that same file of natural size `natural`, is shown
    // until the sharp one comes.
    void showFile(const FileName& path, const FileIdentity& identity = {},
                  const QImage& standIn = {}, QSize natural = {});
    // The file selected now, to be shown once its preview is in: the picture on screen stays,
    // and a late picture of the file before is not painted.
    void awaitFile(const FileName& path);
    // Decodes the files fitted to the view, likeliest first, for a showFile to come; the
    // pictures of the files asked for last are kept.
    void decodeAhead(const std::vector<FileName>& paths);
    void decodeAhead(const FileName& path) { decodeAhead(std::vector<FileName>{path}); }
    // The picture on screen: its name, and what is to be said of it.
    void setStatus(const QString& text);
    // The last transfer's result, kept apart from the picture's name: it may be of another
    // picture. Empty hides it.
    void setLastTransfer(const QString& text);

    FileName file() const { return picture_.file(); }
    bool isActualSize() const { return picture_.isActualSize(); }
    // The picture's natural size, once its fitted decode (or stand-in) is in.
    QSize naturalSize() const { return picture_.naturalSize(); }
    // Where the whole picture is drawn, in logical pixels (at 1:1 mostly off the view).
    QRectF pictureRect() const;
    // At 1:1, the picture's pixel (natural coordinates) at the middle of the view.
    QPointF centre() const { return picture_.centre(); }
    const QImage& fittedPicture() const { return picture_.fittedPicture(); }
    // The fitted picture is the sharp decode, not a stand-in.
    bool isSharp() const { return picture_.isSharp(); }
    const QImage& actualPart() const { return picture_.actualPart(); }
    // The natural rectangle actualPart() shows.
    QRect actualPartRect() const { return picture_.actualPartRect(); }
    qint64 heldBytes() const {
        return picture_.heldBytes() + peaking_.heldBytes() + compare_.heldBytes();
    }
    // The files whose pictures decoded ahead are kept.
    std::vector<FileName> filesAhead() const { return picture_.filesAhead(); }
    // A decode or a focus peaking's overlay is still to come.
    bool isDecoding() const {
        return picture_.isDecoding() || peaking_.isWorking() || compare_.isDecoding();
    }
    // P turns focus peaking on and off; it stays as it is from one picture to the next.
    bool isPeaking() const { return peaking_.isOn(); }

    // C shows two pictures side by side: the one on screen on the left, the next line's on the
    // right, each fitted to its half; C or Esc goes back to the current half's picture alone.
    bool isComparing() const { return compare_.isOn(); }
    Comparison::Half currentHalf() const { return compare_.current(); }
    const ViewedPicture& comparedPicture(Comparison::Half half) const {
        return compare_.picture(half);
    }
    // A half of the view, and where its whole picture is drawn in it, in logical pixels.
    QRectF halfArea(Comparison::Half half) const;
    QRectF halfPictureRect(Comparison::Half half) const;
    // What is said over the picture at 1:1 when its part is not decoded; empty when it is.
    QString actualSizeNote() const;
    // The view's size in device pixels.
    QSize deviceSize() const;
    // The file the picture on screen is of, and of the one painted last; empty when none.
    FileName pictureFile() const { return picture_.pictureFile(); }
    FileName paintedFile() const { return painted_; }

signals:
    void transferAsked(int slot);
    void stepAsked(int delta);
    // The line `delta` lines from the line of `file` is to be selected and shown.
    void lineAsked(const FileName& file, int delta);
    void undoAsked();
    void closed();
    // isDecoding() turned false: every decode and overlay asked for is in, or was dropped.
    void decodingDone();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Tab changes the compared half rather than the focus.
    bool focusNextPrevChild(bool next) override;

private:
    void pictureChanged();
    void tellIfDone();
    void togglePeaking();
    // Compare's own (large_view_compare.cpp).
    void startComparing();
    void stopComparing();
    void compareKey(QKeyEvent* event);
    void paintComparison(QPainter& painter);
    // The half under a position; the current one when it is over neither picture.
    Comparison::Half halfAt(QPointF position) const;
    QSize halfBox() const;
    void showActualSize(QPointF naturalPoint);
    void showFitted();
    // The natural point under a position in the view.
    QPointF naturalPointAt(QPointF position) const;
    void placeStatus();
    // The note over the picture at 1:1, shown while its part is declined.
    void showNote();

    ViewedPicture picture_;
    PicturePeaking peaking_;
    FileIdentity identity_;  // of the file shown alone, as the caller gave it
    Comparison compare_;
    Comparison::Half pressedHalf_ = Comparison::Left;
    QPointF pressedAt_;
    QPointF centreWhenPressed_;
    bool pressed_ = false;
    bool dragged_ = false;
    QLabel* status_ = nullptr;
    QLabel* lastTransfer_ = nullptr;
    // The pointer was moved over the view since it opened: Z from the keyboard zooms where it
    // points, not where it happened to be left.
    bool pointerAimed_ = false;
    QLabel* note_ = nullptr;
    FileName painted_;
};

}  // namespace zubrik
