// SPDX-License-Identifier: MIT
#include "previews/preview_cache.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/preview_fit.h"

namespace zubrik {

QSize decodeSizeFor(const PreviewScale& scale, QSize natural) {
    const PreviewSize shown =
        fitPreview(natural.width(), natural.height(), scale.maxWidth, scale.maxHeight);
    return QSize(std::max(1L, std::lround(shown.width * scale.pixelRatio)),
                 std::max(1L, std::lround(shown.height * scale.pixelRatio)));
}

LoadedPicture PreviewCache::decode(PictureDecoder& decoder, const FileName& path,
                                   const PreviewScale& scale) {
    LoadedPicture picture =
        decoder.loadPicture(path, [scale](QSize natural) { return decodeSizeFor(scale, natural); });
    // Set while the picture has one owner: set later on a shared one, it copies the pixels.
    picture.image.setDevicePixelRatio(scale.pixelRatio);
    return picture;
}

PreviewCache::PreviewCache(PictureDecoder& decoder, QObject* parent)
    : QObject(parent), decoder_(decoder), workers_(Waiting::InOrder, kWorkers) {}

PreviewCache::~PreviewCache() { stop(); }

void PreviewCache::stop() {
    stopping_ = true;
    queue_.clear();
    asked_.reset();
    workers_.cancelAll();
}

void PreviewCache::setDelivery(Delivery delivery) { delivery_ = std::move(delivery); }

void PreviewCache::ask(const FileName& path, const PreviewScale& scale) {
    if (stopping_) return;
    const std::shared_ptr<Entry> entry = findOrAdd(path, scale);
    entry->used = ++lastUse_;
    asked_ = entry;
    askedShown_ = false;
    // A look or decode under way began before this ask: what it finds is handed over as a kept
    // picture is, and the file looked at once more.
    askedWhileBusy_ = entry->state == Entry::State::Decoding;
    handOverKept(entry);
    startWorkers();
}

void PreviewCache::handOverKept(const std::shared_ptr<Entry>& entry) {
    // A kept picture is handed over at once and looked at afterwards on a worker: on a slow
    // card that look waits behind a copy, and the picture shown in the meantime is sorted only
    // if it is still the file's (the transfer checks). A changed file is decoded again and
    // handed over as well, after the kept picture. A waiting one is decoded first.
    if (entry->state == Entry::State::Ready && entry->file.exists && delivery_ && !stopping_) {
        delivery_(entry->path, entry->scale, Preview{entry->picture, entry->file, entry->facts});
        askedShown_ = true;
    }
    if (entry->state != Entry::State::Decoding) {
        dropQueued(entry);
        queue_.insert(queue_.begin(), entry);
    }
}

bool PreviewCache::checking() const { return asked_ != nullptr; }

void PreviewCache::decodeAhead(const std::vector<FileName>& paths, const PreviewScale& scale) {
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

bool PreviewCache::idle() const { return stopping_ || (queue_.empty() && working_ == 0); }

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
    // One entry per worker: a worker held by a long decode takes nothing else, and the ones
    // waiting stay in our order until a worker is free.
    while (working_ < kWorkers && !queue_.empty() && !stopping_) {
        const std::shared_ptr<Entry> entry = queue_.front();
        queue_.erase(queue_.begin());
        // A kept picture is handed over as it is while its file is unchanged.
        std::optional<FileIdentity> kept;
        if (entry->state == Entry::State::Ready) kept = entry->file;
        entry->state = Entry::State::Decoding;
        ++working_;
        workers_.run<Looked>(
            [&decoder = decoder_, path = entry->path, scale = entry->scale,
             kept](const CancelToken&) {
                Looked looked;
                // Taken before the decode: a change while it runs makes the picture stale.
                looked.file = decoder.pictureIdentity(path);
                if (kept && looked.file.exists && looked.file == *kept) {
                    looked.unchanged = true;
                    return looked;
                }
                looked.picture = decode(decoder, path, scale);
                // The facts are read with the picture, on the worker: the window only shows them.
                looked.facts = decoder.readFacts(path);
                return looked;
            },
            [this, entry](Looked looked) { lookedAt(entry, std::move(looked)); });
    }
}

void PreviewCache::lookedAt(const std::shared_ptr<Entry>& entry, Looked looked) {
    --working_;
    entry->state = Entry::State::Ready;
    if (!looked.unchanged) {
        entry->file = looked.file;
        entry->picture = std::move(looked.picture);
        entry->facts = std::move(looked.facts);
        trim();
    }
    if (entry == asked_ && std::exchange(askedWhileBusy_, false)) {
        // Its file was looked at before the ask: it may have changed or gone since.
        handOverKept(entry);
    } else if (looked.unchanged && entry == asked_ && askedShown_) {
        // Handed over already when it was asked for: nothing new to show.
        asked_.reset();
        emit askedAnswered();
    } else {
        deliverIfAsked(entry);
    }
    startWorkers();
    if (idle()) emit becameIdle();
}

void PreviewCache::deliverIfAsked(const std::shared_ptr<Entry>& entry) {
    if (entry != asked_ || stopping_ || !delivery_) return;
    delivery_(entry->path, entry->scale, Preview{entry->picture, entry->file, entry->facts});
    asked_.reset();
    emit askedAnswered();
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
