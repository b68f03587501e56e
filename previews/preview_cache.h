// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "platform/pictures/picture_facts.h"
#include "work/work_queue.h"

namespace zubrik {

namespace test {
class Seam;
}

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
    // The camera's thumbnail from the file's EXIF, enlarged: it stands for the file while the
    // picture itself is read, and is shown marked as such.
    bool thumbnail = false;
};

// The size in device pixels a picture of that natural size is decoded at: the fitted size
// times the pixel ratio.
QSize decodeSizeFor(const PreviewScale& scale, QSize natural);

// The preview's pictures, decoded ahead on worker threads so that the next one is ready when
// it is asked for. A picture is kept for a file's path and the scale, and stands for the file
// only while the file is unchanged (device, inode, size, modification time); a file is decoded
// once for as long as it stays so and its picture is kept. A worker only looks at a file and
// decodes it: what is kept, what waits and what is handed over lives on the owner's thread.
class PreviewCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kMostPictures = 6;
    static constexpr qint64 kMostBytes = qint64{8} * 1024 * 1024;
    static constexpr int kWorkers = 3;

    explicit PreviewCache(PictureDecoder& decoder, QObject* parent = nullptr);
    ~PreviewCache() override;
    PreviewCache(const PreviewCache&) = delete;
    PreviewCache& operator=(const PreviewCache&) = delete;

    // Called on the owner's thread with each picture asked for, within ask() or once its
    // decode came back; it must not call back into the cache. Set before the first ask.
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
    // The pictures to decode next, likeliest first. Earlier requests not yet started and not
    // among these are dropped, so no more than a few decodes are ever waiting.
    void decodeAhead(const std::vector<FileName>& paths, const PreviewScale& scale);

    // Nothing waits for a worker, is looked at or decoded, or is on its way back.
    bool idle() const;
    // Nothing is decoded or delivered any more; a decode still running is waited for when the
    // cache goes.
    void stop();

signals:
    // The picture asked for was handed over, or found unchanged since it was: not checking.
    void askedAnswered();
    // The last look or decode came back and nothing waits.
    void becameIdle();

private:
    // The tests' and the bench's way in, to what the window only does through ask().
    friend class test::Seam;
    struct Entry {
        enum class State { Queued, Decoding, Ready };

        FileName path;
        PreviewScale scale;
        State state = State::Queued;  // Decoding: with a worker, looked at or decoded
        FileIdentity file;            // the file as it stood when its decode began
        LoadedPicture picture;
        PictureFacts facts;
        long long used = 0;  // later uses are kept longer

        qint64 bytes() const { return state == State::Ready ? picture.image.sizeInBytes() : 0; }
    };
    // What a worker found: the file unchanged since the kept picture, or the picture decoded.
    struct Looked {
        bool unchanged = false;
        FileIdentity file;  // as it stood before the decode
        LoadedPicture picture;
        PictureFacts facts;
    };

    std::shared_ptr<Entry> find(const FileName& path, const PreviewScale& scale) const;
    // The entry kept for the path and scale, or a new one yet to be decoded.
    std::shared_ptr<Entry> findOrAdd(const FileName& path, const PreviewScale& scale);
    // Hands waiting entries to the workers while one is free.
    void startWorkers();
    void lookedAt(const std::shared_ptr<Entry>& entry, Looked looked);
    // The picture asked for, if kept, handed over now; its file looked at first of all.
    void handOverKept(const std::shared_ptr<Entry>& entry);
    static LoadedPicture decode(PictureDecoder& decoder, const FileName& path,
                                const PreviewScale& scale);
    // Hands the entry's picture over if it is the one asked for.
    void deliverIfAsked(const std::shared_ptr<Entry>& entry);
    void dropQueued(const std::shared_ptr<Entry>& entry);
    qint64 bytesKept() const;
    // Keeps the pictures used last within the bounds; none being decoded is dropped.
    void trim();

    PictureDecoder& decoder_;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::shared_ptr<Entry>> queue_;  // waiting for a worker, in order
    std::shared_ptr<Entry> asked_;               // the picture to deliver next
    bool askedShown_ = false;      // handed over as kept, its file being looked at again
    bool askedWhileBusy_ = false;  // asked while a worker had its file
    Delivery delivery_;
    long long lastUse_ = 0;
    int working_ = 0;            // entries with a worker
    bool decodingAhead_ = true;  // off only for a test that wants each decode when asked
    bool stopping_ = false;
    // Last: it waits for a running decode before anything it may hand back to goes. Jobs are
    // handed to it only while a worker is free, so the cache keeps its own order of what waits.
    WorkQueue workers_;
};

}  // namespace zubrik
