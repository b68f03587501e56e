// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "work/work_queue.h"

class QLabel;
class QScreen;

namespace zubrik {

// A window of its own showing one picture as large as the screen allows, and at 1:1 around a
// point to judge its focus. Decoding happens on workers, fitted through loadPicture at the
// view's size, at 1:1 only the part on screen (and a margin) through loadRegion. The keys
// that sort (1 to 5, Up and Down when fitted, Ctrl+Z) are passed on as signals.
//
// What it holds is the fitted picture (at most the view's device pixels) and the 1:1 part (at
// most 1.21 times them); while a new part decodes, one more of those; and one fitted picture
// decoded ahead, of the file likely to be shown next.
class LargeView : public QWidget {
    Q_OBJECT
public:
    explicit LargeView(PictureDecoder& decoder, QWidget* parent = nullptr);

    // Shows the window maximised on the screen given (the primary one when none).
    void openOn(QScreen* screen);
    // Shows the file fitted, or at 1:1 at the same place of it if the view is at 1:1; an empty
    // name shows nothing. `identity` is the file as the caller knows it: the picture decoded
    // ahead stands for the file, and is shown at once, only if it was decoded from that file.
    void showFile(const FileName& path, const FileIdentity& identity = {});
    // Decodes the file fitted to the view on a worker of its own, for a showFile to come; the
    // picture of the file asked for last is kept.
    void decodeAhead(const FileName& path);
    // The picture on screen: its name, and what is to be said of it.
    void setStatus(const QString& text);
    // The last transfer's result, kept apart from the picture's name: it may be of another
    // picture. Empty hides it.
    void setLastTransfer(const QString& text);

    FileName file() const { return path_; }
    bool isActualSize() const { return actual_; }
    // The picture's natural size, once its fitted decode is in.
    QSize naturalSize() const { return natural_; }
    // Where the whole picture is drawn, in logical pixels (at 1:1 mostly off the view).
    QRectF pictureRect() const;
    // At 1:1, the picture's pixel (natural coordinates) at the middle of the view.
    QPointF centre() const { return centre_; }
    const QImage& fittedPicture() const { return fitted_; }
    const QImage& actualPart() const { return part_; }
    // The natural rectangle actualPart() shows.
    QRect actualPartRect() const { return partRect_; }
    qint64 heldBytes() const {
        return fitted_.sizeInBytes() + part_.sizeInBytes() +
               (ahead_ ? ahead_->picture.image.sizeInBytes() : 0);
    }
    bool isDecoding() const { return fits_.busy() || parts_.busy() || aheadComing(); }
    // What is said over the picture at 1:1 when its part is not decoded; empty when it is.
    QString actualSizeNote() const;
    // The view's size in device pixels.
    QSize deviceSize() const;

signals:
    void transferAsked(int slot);
    void stepAsked(int delta);
    void undoAsked();
    void closed();
    // isDecoding() turned false: every decode asked for is in, or was dropped.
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
    void customEvent(QEvent* event) override;

private:
    struct Ahead {
        FileName path;
        QSize box;  // the view's device pixels it was fitted to
        FileIdentity identity;
        LoadedPicture picture;
    };

    void decodeFitted();
    // Takes the fitted picture in as the current file's (`generation`).
    void showFittedPicture(int generation, const LoadedPicture& picture);
    bool aheadComing() const { return aheadScheduled_ || aheads_.busy(); }
    void tellIfDone();
    // Shows the picture decoded ahead if it is the current file's, as `identity` says.
    bool showAheadPicture(const FileIdentity& identity);
    // Decodes the 1:1 part around the centre unless the one held or coming covers the view.
    void decodePartIfNeeded();
    void showActualSize(QPointF naturalPoint);
    void showFitted();
    void panBy(QPointF devicePixels);
    // The natural point under a position in the view.
    QPointF naturalPointAt(QPointF position) const;
    void placeStatus();
    // The note over the picture at 1:1, shown while its part is declined.
    void showNote();

    PictureDecoder& decoder_;
    FileName path_;
    int generation_ = 0;         // one more for every file shown: older results are dropped
    int fittedGeneration_ = -1;  // the file the fitted picture is of
    QSize natural_;
    QImage fitted_;
    QImage part_;
    QRect partRect_;
    QRect partComing_;
    bool actual_ = false;
    QPointF centre_;
    QPointF relativeCentre_{0.5, 0.5};  // kept from one file to the next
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
    // The file's 1:1 part would take more memory than a decode may: it is not asked again.
    bool partDeclined_ = false;
    // One decode at a time each, and a view that moves on quickly gets the newest picture,
    // not every one on the way there.
    WorkQueue fits_{Waiting::NewestWins};
    WorkQueue parts_{Waiting::NewestWins};
    WorkQueue aheads_{Waiting::NewestWins};
    std::optional<Ahead> ahead_;  // the picture decoded ahead
    FileName aheadAsked_;         // and what was asked for last
    QSize aheadBox_;
    bool aheadScheduled_ = false;  // its decode starts once the events before it are done
    // The file shown waits for the decode ahead of it that runs, rather than decoding again.
    int waitingForAhead_ = -1;  // its generation
    FileIdentity waitedIdentity_;
};

}  // namespace zubrik
