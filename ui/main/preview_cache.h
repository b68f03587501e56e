// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "platform/pictures/picture_facts.h"

namespace zubrik {

// The box a preview is fitted into and the screen's pixel ratio: together they give the size
// a picture is decoded at.
struct PreviewScale {
    double maxWidth = 0;
    double maxHeight = 0;
    double pixelRatio = 1;

    bool operator==(const PreviewScale&) const = default;
};

// A picture as the cache gives it, with the file it was decoded from as that file stood when
// the decode began: a file that is not that one now is not the picture shown.
struct Preview : LoadedPicture {
    FileIdentity file;
    PictureFacts facts;  // read on the worker with the decode
};

// The size in device pixels a picture of that natural size is decoded at: the fitted size
// times the pixel ratio.
QSize decodeSizeFor(const PreviewScale& scale, QSize natural);

// The preview's pictures, decoded ahead on worker threads so that the next one is ready when
// it is asked for. A picture is kept for a file's path and the scale, and stands for the file
// only while the file is unchanged (device, inode, size, modification time); a file is decoded
// once for as long as it stays so and its picture is kept. A worker only decodes: it shows
// nothing and touches no widget; the window takes the pictures on its own thread.
class PreviewCache {
public:
    static constexpr int kMostPictures = 6;
    static constexpr qint64 kMostBytes = qint64{8} * 1024 * 1024;
    static constexpr int kWorkers = 3;

    explicit PreviewCache(PictureDecoder& decoder);
    ~PreviewCache();
    PreviewCache(const PreviewCache&) = delete;
    PreviewCache& operator=(const PreviewCache&) = delete;

    // Called with each picture asked for, with the cache locked (on a worker, or within
    // ask()): it only hands the picture over and never calls back into the cache. Set before
    // the first ask.
    using Delivery =
        std::function<void(const FileName& path, const PreviewScale& scale, const Preview&)>;
    void setDelivery(Delivery delivery);
    // Returns at once; the picture of the file at path as it stands then goes to the
    // delivery: the one kept if the file has not changed since its decode began (looked at
    // on a worker), else the one being decoded once it is done, else decoded then. A later
    // ask takes the place of one not delivered yet.
    void ask(const FileName& path, const PreviewScale& scale);
    // The picture asked for last is still being looked at or decoded.
    bool checking() const;
    // The same, waited for here.
    Preview take(const FileName& path, const PreviewScale& scale);
    // The pictures to decode next, likeliest first. Earlier requests not yet started and not
    // among these are dropped, so no more than a few decodes are ever waiting.
    void decodeAhead(const std::vector<FileName>& paths, const PreviewScale& scale);

    // Off, nothing is decoded ahead: each picture is decoded when it is taken.
    void setDecodingAhead(bool on);
    // Returns once no decode ahead is waiting or running.
    void waitUntilIdle();
    // Nothing is decoded or delivered any more; returns once no worker runs.
    void stop();
    int pictureCount() const;
    qint64 byteCount() const;

private:
    struct Entry;

    std::shared_ptr<Entry> find(const FileName& path, const PreviewScale& scale) const;
    // The entry kept for the path and scale, or a new one yet to be decoded.
    std::shared_ptr<Entry> findOrAdd(const FileName& path, const PreviewScale& scale);
    void startWorkers();
    void work();
    // Verifies or decodes one entry taken from the queue, the mutex held around it.
    void workOn(const std::shared_ptr<Entry>& entry, std::unique_lock<std::mutex>& lock);
    // Decodes the entry, taken from the queue, with the mutex held around it.
    void decodeEntry(const std::shared_ptr<Entry>& entry, std::unique_lock<std::mutex>& lock,
                     std::optional<FileIdentity> file);
    // Hands the entry's picture over if it is the one asked for, with the mutex held.
    void deliverIfAsked(const std::shared_ptr<Entry>& entry);
    void dropQueued(const std::shared_ptr<Entry>& entry);
    qint64 bytesKept() const;  // with the mutex held
    // Keeps the pictures used last within the bounds; none being decoded is dropped.
    void trim();

    PictureDecoder& decoder_;
    mutable std::mutex mutex_;         // guards everything below but the pool
    std::condition_variable decoded_;  // an entry's decode ended, or a worker stopped
    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::shared_ptr<Entry>> queue_;  // waiting for a worker, in order
    std::shared_ptr<Entry> asked_;               // the picture to deliver next
    bool askedShown_ = false;  // handed over as kept, its file being looked at again
    Delivery delivery_;
    long long lastUse_ = 0;
    int workersRunning_ = 0;
    int workersBusy_ = 0;  // of those, in a decode or a look at a file
    bool decodingAhead_ = true;
    bool stopping_ = false;
    QThreadPool pool_;
};

}  // namespace zubrik
