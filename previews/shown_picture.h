// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <optional>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "previews/preview_cache.h"
#include "work/work_queue.h"

namespace zubrik {

// The picture in the preview box: the one asked for last, what is on screen, and when a
// picture that came is the one to show. The picture asked for always comes (or its fault);
// once on screen it comes again only when its file turned out to have changed, and a picture
// asked for before another is never handed over after it. The window shows what it is handed.
// A picture that is not kept is read from the file's head first: the camera's thumbnail in
// its EXIF comes ahead of the picture (on a card in milliseconds rather than a second), stands
// for the same file, and is followed by the picture itself.
class ShownPicture : public QObject {
    Q_OBJECT
public:
    explicit ShownPicture(PictureDecoder& decoder, QObject* parent = nullptr);
    ~ShownPicture() override;
    ShownPicture(const ShownPicture&) = delete;
    ShownPicture& operator=(const ShownPicture&) = delete;

    // The pictures kept and decoded ahead.
    PreviewCache& cache() { return cache_; }
    // The pictures the next key may show, likeliest first: decoded ahead by the cache, and
    // their thumbnails read ahead. On a card a thumbnail is read in a fraction of a second
    // where a whole file takes seconds, so it is there when the key comes.
    void decodeAhead(const std::vector<FileName>& paths, const PreviewScale& scale);

    // The picture of the file at path, fitted to scale, is the one to show: nothing is on
    // screen until it comes through `arrived` (its thumbnail first, when it has one).
    void ask(const FileName& path, const PreviewScale& scale);
    // Nothing is to be shown: the list is empty.
    void clear();
    // Looks again, on a worker, whether the picture on screen still stands for its file; it
    // comes again only if not.
    void recheck();

    // The file asked for last.
    const FileName& asked() const { return asked_; }
    // Nothing of the picture asked for is on screen yet (a look at the one on screen does not
    // count, and its thumbnail is on screen).
    bool waiting() const { return waiting_ && !quietRecheck_ && !thumbnailShown_; }
    // The thumbnail is on screen for the picture asked for, which is still being read.
    bool thumbnailOnScreen() const { return waiting_ && thumbnailShown_; }
    // A picture is on screen, decoded from this file as it stood then.
    bool onScreen() const { return onScreen_.has_value(); }
    // Nothing is asked and not come, nothing waits to be handed over, and the file of the
    // picture asked for is not being looked at.
    bool idle() const;
    // Nothing is handed over any more.
    void stop();

signals:
    // On the owner's thread, from an event of its own (never within ask or recheck): the
    // picture to show now, or its fault (an error, no image), or its thumbnail to show until
    // the picture comes (picture.thumbnail). A thumbnail that is missing or damaged never comes.
    void arrived(const FileName& path, const PreviewScale& scale, const Preview& picture);
    void becameIdle();

private:
    struct Arrival {
        FileName path;
        PreviewScale scale;
        Preview picture;
    };

    // From the cache: the newest picture waits for the hand-over.
    void received(const FileName& path, const PreviewScale& scale, const Preview& picture);
    void handOver();
    void sayIfIdle();
    // The thumbnail of the picture asked for, read on a worker of its own: the cache's are
    // busy with whole files.
    void askThumbnail();
    void thumbnailRead(const FileName& path, const PreviewScale& scale, const Preview& thumbnail);
    // A thumbnail read for the path, asked for or ahead: kept, and shown if it is wanted now.
    void thumbnailCame(const FileName& path, const PreviewScale& scale, const Preview& thumbnail);
    const Preview* keptThumbnail(const FileName& path, const PreviewScale& scale) const;
    void readThumbnailAhead(const FileName& path, const PreviewScale& scale);

    PictureDecoder& decoder_;
    PreviewCache cache_;
    FileName asked_;
    PreviewScale scale_;
    bool waiting_ = false;       // the picture asked for has not come
    bool quietRecheck_ = false;  // the picture asked for is the one on screen, looked at again
    std::optional<FileIdentity> onScreen_;
    std::optional<Arrival> arrival_;  // an older one not yet handed over is of no use now
    bool handOverPosted_ = false;
    bool busy_ = false;            // not idle when last said
    bool thumbnailShown_ = false;  // on screen for the picture asked for, until it comes
    CancelToken thumbnailAsked_;
    // The thumbnails read last, the newest last; a few small pictures at the box's size.
    struct KeptThumbnail {
        FileName path;
        PreviewScale scale;
        Preview thumbnail;
    };
    static constexpr std::size_t kMostThumbnails = 8;
    std::vector<KeptThumbnail> keptThumbnails_;
    // Last: they wait for a running read before anything they may hand back to goes. Only the
    // newest ask's thumbnail is of use; those ahead are read in order, the likeliest first.
    WorkQueue thumbnails_{Waiting::NewestWins};
    WorkQueue thumbnailsAhead_{Waiting::InOrder};
};

}  // namespace zubrik
