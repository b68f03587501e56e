// SPDX-License-Identifier: MIT
#include "ui/main/preview_cache.h"

#include <algorithm>
#include <cmath>

#include "core/preview_fit.h"

namespace zubrik {

QSize decodeSizeFor(const PreviewScale& scale, QSize natural) {
    const PreviewSize shown =
        fitPreview(natural.width(), natural.height(), scale.maxWidth, scale.maxHeight);
    return QSize(std::max(1L, std::lround(shown.width * scale.pixelRatio)),
                 std::max(1L, std::lround(shown.height * scale.pixelRatio)));
}

namespace {

LoadedPicture decode(PictureDecoder& decoder, const FileName& path, const PreviewScale& scale) {
    LoadedPicture picture =
        decoder.loadPicture(path, [scale](QSize natural) { return decodeSizeFor(scale, natural); });
    // Set while the picture has one owner: set later on a shared one, it copies the pixels.
    picture.image.setDevicePixelRatio(scale.pixelRatio);
    return picture;
}

}  // namespace

struct PreviewCache::Entry {
    enum class State { Queued, Decoding, Ready };

    FileName path;
    PreviewScale scale;
    State state = State::Queued;
    FileIdentity file;  // the file as it stood when its decode began
    LoadedPicture picture;
    PictureFacts facts;
    long long used = 0;  // later uses are kept longer

    qint64 bytes() const { return state == State::Ready ? picture.image.sizeInBytes() : 0; }
};

PreviewCache::PreviewCache(PictureDecoder& decoder) : decoder_(decoder) {
    pool_.setMaxThreadCount(kWorkers);
}

PreviewCache::~PreviewCache() { stop(); }

void PreviewCache::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
        asked_.reset();
    }
    pool_.waitForDone();
}

void PreviewCache::setDelivery(Delivery delivery) {
    const std::lock_guard lock(mutex_);
    delivery_ = std::move(delivery);
}

void PreviewCache::ask(const FileName& path, const PreviewScale& scale) {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    const std::shared_ptr<Entry> entry = findOrAdd(path, scale);
    entry->used = ++lastUse_;
    asked_ = entry;
    askedShown_ = false;
    // A kept picture is handed over at once and looked at afterwards on a worker: on a slow
    // card that look waits behind a copy, and the picture shown in the meantime is sorted only
    // if it is still the file's (the transfer checks). A changed file is decoded again and
    // handed over as well: handed over here, under the lock, the kept picture always comes
    // before it. A waiting one is decoded first; one being decoded is handed over when its
    // decode ends.
    if (entry->state == Entry::State::Ready && entry->file.exists && delivery_) {
        delivery_(path, scale, Preview{entry->picture, entry->file, entry->facts});
        askedShown_ = true;
    }
    if (entry->state != Entry::State::Decoding) {
        dropQueued(entry);
        queue_.insert(queue_.begin(), entry);
    }
    startWorkers();
}

bool PreviewCache::checking() const {
    const std::lock_guard lock(mutex_);
    return asked_ != nullptr;
}

Preview PreviewCache::take(const FileName& path, const PreviewScale& scale) {
    const FileIdentity now = decoder_.pictureIdentity(path);
    std::unique_lock lock(mutex_);
    const std::shared_ptr<Entry> entry = findOrAdd(path, scale);
    entry->used = ++lastUse_;  // the last to be dropped while it is waited for
    if (entry->state == Entry::State::Queued) dropQueued(entry);
    if (entry->state == Entry::State::Decoding) {
        decoded_.wait(lock, [&entry] { return entry->state != Entry::State::Decoding; });
    }
    if (entry->state == Entry::State::Ready && now.exists && entry->file == now) {
        return Preview{entry->picture, entry->file, entry->facts};
    }
    // Not kept, or the file changed since: decoded here, where the caller waits anyway.
    entry->state = Entry::State::Decoding;
    lock.unlock();
    LoadedPicture picture = decode(decoder_, path, scale);
    const PictureFacts facts = decoder_.readFacts(path);
    lock.lock();
    entry->file = now;
    entry->picture = picture;
    entry->facts = facts;
    entry->state = Entry::State::Ready;
    decoded_.notify_all();
    trim();
    return Preview{picture, now, facts};
}

void PreviewCache::decodeAhead(const std::vector<FileName>& paths, const PreviewScale& scale) {
    const std::lock_guard lock(mutex_);
    if (!decodingAhead_ || stopping_) return;
    std::vector<std::shared_ptr<Entry>> wanted;
    // The likeliest is used last, so that it is the last to be dropped.
    lastUse_ += static_cast<long long>(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::shared_ptr<Entry> entry = findOrAdd(paths[i], scale);
        if (std::find(wanted.begin(), wanted.end(), entry) != wanted.end()) continue;
        entry->used = lastUse_ - static_cast<long long>(i);
        // A kept picture is looked at again on a worker: its file may have changed since.
        if (entry->state != Entry::State::Decoding) wanted.push_back(entry);
    }
    // The picture asked for stays first in the queue.
    if (asked_ && std::find(queue_.begin(), queue_.end(), asked_) != queue_.end()) {
        std::erase(wanted, asked_);
        wanted.insert(wanted.begin(), asked_);
    }
    // Requests no longer wanted are forgotten before a worker reaches them.
    for (const std::shared_ptr<Entry>& old : queue_) {
        if (old->state == Entry::State::Queued &&
            std::find(wanted.begin(), wanted.end(), old) == wanted.end()) {
            std::erase(entries_, old);
        }
    }
    queue_ = std::move(wanted);
    trim();
    startWorkers();
}

void PreviewCache::setDecodingAhead(bool on) {
    const std::lock_guard lock(mutex_);
    decodingAhead_ = on;
    if (on) return;
    for (const std::shared_ptr<Entry>& old : queue_) {
        if (old != asked_ && old->state == Entry::State::Queued) std::erase(entries_, old);
    }
    std::erase_if(queue_, [this](const auto& entry) { return entry != asked_; });
}

void PreviewCache::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    decoded_.wait(lock, [this] { return workersRunning_ == 0; });
}

int PreviewCache::pictureCount() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
        return e->state == Entry::State::Ready;
    }));
}

qint64 PreviewCache::byteCount() const {
    const std::lock_guard lock(mutex_);
    return bytesKept();
}

qint64 PreviewCache::bytesKept() const {
    qint64 bytes = 0;
    for (const std::shared_ptr<Entry>& entry : entries_) bytes += entry->bytes();
    return bytes;
}

std::shared_ptr<PreviewCache::Entry> PreviewCache::find(const FileName& path,
                                                        const PreviewScale& scale) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
        return entry->path == path && entry->scale == scale;
    });
    return found == entries_.end() ? nullptr : *found;
}

std::shared_ptr<PreviewCache::Entry> PreviewCache::findOrAdd(const FileName& path,
                                                             const PreviewScale& scale) {
    if (std::shared_ptr<Entry> found = find(path, scale)) return found;
    auto added = std::make_shared<Entry>();
    added->path = path;
    added->scale = scale;
    entries_.push_back(added);
    return added;
}

void PreviewCache::startWorkers() {
    // A worker held by a long decode takes nothing else: the waiting ones need others.
    while (workersRunning_ < kWorkers &&
           workersRunning_ - workersBusy_ < static_cast<int>(queue_.size())) {
        ++workersRunning_;
        pool_.start([this] { work(); });
    }
}

void PreviewCache::work() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty() && !stopping_) {
        const std::shared_ptr<Entry> entry = queue_.front();
        queue_.erase(queue_.begin());
        ++workersBusy_;
        workOn(entry, lock);
        --workersBusy_;
    }
    --workersRunning_;
    decoded_.notify_all();
}

void PreviewCache::workOn(const std::shared_ptr<Entry>& entry, std::unique_lock<std::mutex>& lock) {
    {
        std::optional<FileIdentity> file;
        if (entry->state == Entry::State::Ready) {
            // Kept: handed over as it is while its file is unchanged.
            entry->state = Entry::State::Decoding;
            lock.unlock();
            file = decoder_.pictureIdentity(entry->path);
            lock.lock();
            entry->state = Entry::State::Ready;
            decoded_.notify_all();
            if (file->exists && *file == entry->file) {
                // Handed over already when it was asked for: nothing new to show.
                if (entry == asked_ && askedShown_) {
                    asked_.reset();
                    return;
                }
                deliverIfAsked(entry);
                return;
            }
        }
        decodeEntry(entry, lock, file);
        deliverIfAsked(entry);
    }
}

void PreviewCache::decodeEntry(const std::shared_ptr<Entry>& entry,
                               std::unique_lock<std::mutex>& lock,
                               std::optional<FileIdentity> file) {
    entry->state = Entry::State::Decoding;
    const FileName path = entry->path;
    const PreviewScale scale = entry->scale;
    lock.unlock();
    // Taken before the decode: a change while it runs makes the picture count as stale.
    if (!file) file = decoder_.pictureIdentity(path);
    LoadedPicture picture = decode(decoder_, path, scale);
    // The facts are read with the picture, on the worker: the window only shows them.
    PictureFacts facts = decoder_.readFacts(path);
    lock.lock();
    entry->file = *file;
    entry->picture = std::move(picture);
    entry->facts = std::move(facts);
    entry->state = Entry::State::Ready;
    decoded_.notify_all();
    trim();
}

void PreviewCache::deliverIfAsked(const std::shared_ptr<Entry>& entry) {
    if (entry != asked_ || stopping_ || !delivery_) return;
    // Under the lock, as ask() hands a kept picture over: the pictures then reach the window
    // in the order they were asked for, and one asked for since never comes before this one.
    delivery_(entry->path, entry->scale, Preview{entry->picture, entry->file, entry->facts});
    asked_.reset();
}

void PreviewCache::dropQueued(const std::shared_ptr<Entry>& entry) { std::erase(queue_, entry); }

void PreviewCache::trim() {
    while (static_cast<int>(entries_.size()) > kMostPictures || bytesKept() > kMostBytes) {
        std::shared_ptr<Entry> oldest;
        for (const std::shared_ptr<Entry>& entry : entries_) {
            // The picture asked for is the oldest while it waits behind decodes ahead, which
            // are asked after it: dropped, it would never be decoded nor handed over.
            if (entry->state != Entry::State::Decoding && entry != asked_ &&
                (!oldest || entry->used < oldest->used)) {
                oldest = entry;
            }
        }
        if (!oldest) return;
        dropQueued(oldest);
        std::erase(entries_, oldest);
    }
}

}  // namespace zubrik
