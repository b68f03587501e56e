// SPDX-License-Identifier: MIT
#include "tests/support/seam.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>

namespace zubrik::test {

namespace {

// Far beyond what any transfer of the tests' or the bench's takes: a fault fails rather than
// hangs.
constexpr int kLimitMs = 300000;

// Runs the event loop until `ended` holds, looked at each time the session tells an end.
template <typename Signal>
void runUntilTold(SortingSession& session, Signal told, const std::function<bool()>& ended) {
    if (ended()) return;
    QEventLoop loop;
    QObject::connect(&session, told, &loop, [&] {
        if (ended()) loop.quit();
    });
    QTimer::singleShot(kLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

SentPicture Seam::transfer(SortingSession& session, int slot, const TransferSubject& subject) {
    std::optional<TransferOutcome> outcome;
    int id = 0;
    const QMetaObject::Connection told =
        QObject::connect(&session, &SortingSession::transferFinished,
                         [&](const QueuedTransfer& transfer, const TransferOutcome& ended) {
                             if (transfer.id == id) outcome = ended;
                         });
    const SessionTransfer asked = session.queueTransfer(slot, subject);
    id = asked.id;
    runUntilTold(session, &SortingSession::transferFinished, [&] { return outcome.has_value(); });
    QObject::disconnect(told);
    return SentPicture{asked.request, outcome.value_or(TransferOutcome{}), asked.lineToSelect,
                       outcome.has_value()};
}

std::optional<UndoOutcome> Seam::undo(SortingSession& session) {
    std::optional<UndoOutcome> outcome;
    const QMetaObject::Connection told =
        QObject::connect(&session, &SortingSession::undoFinished,
                         [&](const UndoOutcome& ended) { outcome = ended; });
    if (session.queueUndo() == UndoStep::Queued) {
        runUntilTold(session, &SortingSession::undoFinished, [&] { return outcome.has_value(); });
    }
    QObject::disconnect(told);
    return outcome;
}

Preview Seam::take(PreviewCache& cache, const FileName& path, const PreviewScale& scale) {
    const FileIdentity now = cache.decoder_.pictureIdentity(path);
    const std::shared_ptr<Entry> entry = cache.findOrAdd(path, scale);
    entry->used = ++cache.lastUse_;  // the last to be dropped while it is waited for
    if (entry->state == Entry::State::Queued) cache.dropQueued(entry);
    waitFor(cache, entry);
    if (entry->state == Entry::State::Ready && now.exists && entry->file == now) {
        return Preview{entry->picture, entry->file, entry->facts};
    }
    // Not kept, or the file changed since: decoded here, where the caller waits anyway.
    LoadedPicture picture = PreviewCache::decode(cache.decoder_, path, scale);
    const PictureFacts facts = cache.decoder_.readFacts(path);
    entry->file = now;
    entry->picture = picture;
    entry->facts = facts;
    entry->state = Entry::State::Ready;
    cache.trim();
    return Preview{picture, now, facts};
}

void Seam::waitUntilIdle(PreviewCache& cache) {
    while (!cache.idle()) takeHandedBack(cache);
}

void Seam::setDecodingAhead(PreviewCache& cache, bool on) {
    cache.decodingAhead_ = on;
    if (on) return;
    for (const std::shared_ptr<Entry>& old : cache.queue_) {
        if (old != cache.asked_ && old->state == Entry::State::Queued) {
            std::erase(cache.entries_, old);
        }
    }
    std::erase_if(cache.queue_, [&cache](const auto& entry) { return entry != cache.asked_; });
}

int Seam::pictureCount(const PreviewCache& cache) {
    return static_cast<int>(
        std::count_if(cache.entries_.begin(), cache.entries_.end(),
                      [](const auto& entry) { return entry->state == Entry::State::Ready; }));
}

qint64 Seam::byteCount(const PreviewCache& cache) { return cache.bytesKept(); }

void Seam::waitFor(PreviewCache& cache, const std::shared_ptr<Entry>& entry) {
    while (entry->state == Entry::State::Decoding && !cache.stopping_) takeHandedBack(cache);
}

void Seam::takeHandedBack(PreviewCache& cache) {
    cache.workers_.waitWhileBusy(std::chrono::milliseconds(100));
    // Only the queue's own hand-back is taken here: nothing else of the owner's runs meanwhile.
    QCoreApplication::sendPostedEvents(&cache.workers_, QEvent::MetaCall);
}

}  // namespace zubrik::test
