// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <optional>

#include "platform/file_identity.h"
#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "previews/preview_cache.h"

namespace zubrik {

// The picture in the preview box: the one asked for last, what is on screen, and when a
// picture that came is the one to show. The picture asked for always comes (or its fault);
// once on screen it comes again only when its file turned out to have changed, and a picture
// asked for before another is never handed over after it. The window shows what it is handed.
class ShownPicture : public QObject {
    Q_OBJECT
public:
    explicit ShownPicture(PictureDecoder& decoder, QObject* parent = nullptr);
    ~ShownPicture() override;
    ShownPicture(const ShownPicture&) = delete;
    ShownPicture& operator=(const ShownPicture&) = delete;

    // The pictures kept and decoded ahead, for the window to ask ahead.
    PreviewCache& cache() { return cache_; }

    // The picture of the file at path, fitted to scale, is the one to show: nothing is on
    // screen until it comes through `arrived`.
    void ask(const FileName& path, const PreviewScale& scale);
    // Nothing is to be shown: the list is empty.
    void clear();
    // Looks again, on a worker, whether the picture on screen still stands for its file; it
    // comes again only if not.
    void recheck();

    // The file asked for last.
    const FileName& asked() const { return asked_; }
    // The picture asked for is not on screen yet (a look at the one on screen does not count).
    bool waiting() const { return waiting_ && !quietRecheck_; }
    // A picture is on screen, decoded from this file as it stood then.
    bool onScreen() const { return onScreen_.has_value(); }
    // Nothing is asked and not come, nothing waits to be handed over, and the file of the
    // picture asked for is not being looked at.
    bool idle() const;
    // Nothing is handed over any more.
    void stop();

signals:
    // On the owner's thread, from an event of its own (never within ask or recheck): the
    // picture to show now, or its fault (an error, no image).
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

    PreviewCache cache_;
    FileName asked_;
    PreviewScale scale_;
    bool waiting_ = false;       // the picture asked for has not come
    bool quietRecheck_ = false;  // the picture asked for is the one on screen, looked at again
    std::optional<FileIdentity> onScreen_;
    std::optional<Arrival> arrival_;  // an older one not yet handed over is of no use now
    bool handOverPosted_ = false;
    bool busy_ = false;  // not idle when last said
};

}  // namespace zubrik
