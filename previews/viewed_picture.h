// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <vector>

#include "platform/file_identity.h"
#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "work/work_queue.h"

namespace zubrik {

// The pictures of the large view, without the view: the file shown fitted to the view's size,
// the files the keys are likely to show next decoded ahead on several workers, and at 1:1 the
// part of the file around a point. Once the view has been at 1:1, the part a Z is likely to ask
// for (at the last point used, and the middle) is decoded while nothing else is, so that the
// next Z shows it sharp at once. Everything decodes on workers; what is kept and shown lives on
// the owner's thread.
//
// What it holds, for a view of P device pixels: the fitted picture (at most 4P bytes), up to
// kAheadPictures pictures ahead (4P each), the 1:1 part shown and up to kPartsAhead parts ahead
// (each at most 1.21 x 4P); at a 1:1 view moved elsewhere the parts ahead go.
class ViewedPicture : public QObject {
    Q_OBJECT
public:
    static constexpr int kAheadPictures = 3;
    static constexpr int kAheadWorkers = 3;
    static constexpr int kPartsAhead = 2;

    explicit ViewedPicture(PictureDecoder& decoder, QObject* parent = nullptr);

    // The view is on screen, `box` device pixels large: pictures are fitted to it. Told again
    // whenever the size changes.
    void open(QSize box);
    // The view closed: nothing is decoded, nothing held; the next opening starts afresh.
    void close();

    // Shows the file fitted, or at 1:1 at the same place of it when at 1:1; an empty name shows
    // nothing. `identity` is the file as the caller knows it: a picture decoded ahead stands
    // for the file only if it was decoded from that file. `standIn`, a smaller picture of that
    // same file (its natural size `natural`), is shown until the sharp one comes.
    void show(const FileName& path, const FileIdentity& identity = {}, const QImage& standIn = {},
              QSize natural = {});
    // The file selected now, whose show comes later (once its preview is in): what is on screen
    // stays, and nothing of the file before is taken any more.
    void await(const FileName& path);
    // The files likely shown next, likeliest first: the first kAheadPictures are decoded fitted
    // ahead, those of an earlier call no longer among them let go.
    void decodeAhead(const std::vector<FileName>& paths);

    // 1:1 around a natural point, kept inside the picture; back to fitted; and moved by device
    // pixels at 1:1.
    void showActualSize(QPointF naturalPoint);
    void showFitted();
    void panBy(QPointF devicePixels);

    FileName file() const { return path_; }
    // The file the fitted picture on screen is of; empty when none is.
    FileName pictureFile() const { return pictureFile_; }
    QSize naturalSize() const { return natural_; }
    // The fitted picture; a stand-in until isSharp().
    const QImage& fittedPicture() const { return fitted_; }
    bool isSharp() const { return sharp_; }
    bool isActualSize() const { return actual_; }
    // At 1:1, the natural point at the middle of the view.
    QPointF centre() const { return centre_; }
    const QImage& actualPart() const { return part_; }
    QRect actualPartRect() const { return partRect_; }
    // The file's 1:1 part would take more memory than a decode may.
    bool partDeclined() const { return partDeclined_; }
    qint64 heldBytes() const;
    // The files whose pictures decoded ahead are kept.
    std::vector<FileName> filesAhead() const;
    bool isDecoding() const;

signals:
    // What is to be painted changed.
    void changed();
    // isDecoding() turned false: every decode asked for is in, or was dropped.
    void decodingDone();

protected:
    void customEvent(QEvent* event) override;

private:
    struct Ahead {
        FileName path;
        QSize box;  // the view's device pixels it was fitted to
        FileIdentity identity;
        LoadedPicture picture;
    };
    struct Coming {
        FileName path;
        QSize box;
        CancelToken token;
    };
    struct Part {
        QRect rect;
        QImage image;
    };

    void clear();
    void decodeFitted();
    void takeFitted(int generation, const LoadedPicture& picture, bool sharp);
    bool showKept(const FileIdentity& identity);
    bool isWanted(const FileName& path) const;
    bool isComing(const FileName& path) const;
    void postStart();
    void startAhead();
    void aheadArrived(const FileName& path, QSize box, const FileIdentity& identity,
                      const LoadedPicture& picture);
    void decodePartIfNeeded();
    void decodePartsAheadIfIdle();
    void tellIfDone();

    PictureDecoder& decoder_;
    bool open_ = false;
    QSize box_;
    FileName path_;
    int generation_ = 0;         // one more for every file shown: older results are dropped
    int fittedGeneration_ = -1;  // the file the fitted picture is of
    bool sharp_ = false;
    QSize natural_;
    QImage fitted_;
    FileName pictureFile_;
    QImage part_;
    QRect partRect_;
    QRect partComing_;
    bool actual_ = false;
    bool beenActual_ = false;  // at 1:1 since the view opened: parts ahead are worth their memory
    QPointF centre_;
    QPointF relativeCentre_{0.5, 0.5};  // the last point used, kept from one file to the next
    bool partDeclined_ = false;
    std::vector<Part> partsAhead_;  // of the file shown
    std::vector<QRect> partsAheadComing_;

    std::vector<FileName> wanted_;  // what the last decodeAhead asked for
    std::vector<Ahead> kept_;
    std::vector<Coming> coming_;
    bool startPosted_ = false;  // the decodes ahead start once the events before them are done
    // The file shown waits for its decode ahead rather than decoding again.
    bool waiting_ = false;
    FileIdentity waitedIdentity_;

    // One fitted decode and one part at a time, a view that moves on quickly getting the newest
    // rather than every one on the way; the pictures ahead side by side.
    WorkQueue fits_{Waiting::NewestWins};
    WorkQueue parts_{Waiting::NewestWins};
    WorkQueue aheads_{Waiting::InOrder, kAheadWorkers};
    WorkQueue partsAheadQueue_{Waiting::InOrder};
};

}  // namespace zubrik
