// SPDX-License-Identifier: MIT
#include "sorting/same_content.h"

namespace zubrik {

SameContentCheck::SameContentCheck(FileSystem& files, QObject* parent)
    : QObject(parent), files_(files) {
    pool_.setMaxThreadCount(1);
}

SameContentCheck::~SameContentCheck() { pool_.waitForDone(); }

Sameness SameContentCheck::compare(const FileName& source, const FileName& target) {
    const Pair pair{source.bytes(), target.bytes()};
    if (const auto found = known_.constFind(pair); found != known_.constEnd()) return *found;
    // A pair on its way is not queued twice, however often the cue asks.
    if (asked_.contains(pair)) return Sameness::Unknown;
    asked_.insert(pair);
    {
        // Handed to the worker under the lock rather than inside the pool's job.
        const std::lock_guard lock(mutex_);
        todo_.emplace_back(generation_, pair);
    }
    pool_.start([this] {
        int generation = 0;
        Pair files;
        {
            const std::lock_guard lock(mutex_);
            generation = todo_.front().first;
            files = todo_.front().second;
            todo_.pop_front();
        }
        const FileName from = FileName::fromBytes(files.first);
        const FileName to = FileName::fromBytes(files.second);
        const FileIdentity a = files_.identify(from);
        const FileIdentity b = files_.identify(to);
        // The sizes tell most pictures apart; only files of one size are read.
        Sameness sameness = Sameness::Different;
        if (a.exists && b.exists && a.size == b.size) {
            const ContentHash first = files_.contentHash(from);
            const ContentHash second = files_.contentHash(to);
            // A first hash that is not known counts as Different.
            if (first.known && first == second) sameness = Sameness::Same;
        }
        {
            const std::lock_guard lock(mutex_);
            done_.push_back({generation, {files, sameness}});
        }
        QMetaObject::invokeMethod(this, "takeResults", Qt::QueuedConnection);
    });
    return Sameness::Unknown;
}

void SameContentCheck::forget() {
    known_.clear();
    asked_.clear();
    // A pair may be asked again while its old job still runs. If that job was queued at generation
    // 3 and this makes it 4, takeResults() drops the old result and leaves the newer request
    // marked in asked_.
    ++generation_;
}

bool SameContentCheck::idle() const {
    const std::lock_guard lock(mutex_);
    return asked_.isEmpty() && done_.empty();
}

void SameContentCheck::takeResults() {
    std::vector<std::pair<int, std::pair<Pair, Sameness>>> results;
    {
        const std::lock_guard lock(mutex_);
        results.swap(done_);
    }
    bool learned = false;
    for (const auto& [generation, result] : results) {
        if (generation != generation_) continue;
        asked_.remove(result.first);
        known_.insert(result.first, result.second);
        learned = true;
    }
    if (learned) emit changed();
}

}  // namespace zubrik
