// SPDX-License-Identifier: MIT
#include "sorting/same_content.h"

namespace zubrik {

// The sizes tell most pictures apart; only files of one size are read.
Sameness compareContent(FileSystem& files, const FileName& from, const FileName& to) {
    const FileIdentity a = files.identify(from);
    const FileIdentity b = files.identify(to);
    if (!a.exists || !b.exists || a.size != b.size) return Sameness::Different;
    const ContentHash first = files.contentHash(from);
    const ContentHash second = files.contentHash(to);
    return first.known && first == second ? Sameness::Same : Sameness::Different;
}

SameContentCheck::SameContentCheck(FileSystem& files, QObject* parent)
    : QObject(parent), files_(files) {
    connect(&work_, &WorkQueue::becameIdle, this, [this] {
        if (idle()) emit becameIdle();
    });
}

Sameness SameContentCheck::compare(const FileName& source, const FileName& target) {
    const Pair pair{source.bytes(), target.bytes()};
    if (const auto found = known_.constFind(pair); found != known_.constEnd()) return *found;
    if (asked_.contains(pair)) return Sameness::Unknown;
    asked_.insert(pair);
    const int generation = generation_;
    work_.run<Sameness>(
        [&files = files_, pair](const CancelToken&) {
            return compareContent(files, FileName::fromBytes(pair.first),
                                  FileName::fromBytes(pair.second));
        },
        [this, generation, pair](Sameness sameness) { take(generation, pair, sameness); });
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

bool SameContentCheck::idle() const { return asked_.isEmpty() && work_.idle(); }

void SameContentCheck::take(int generation, const Pair& pair, Sameness sameness) {
    if (generation != generation_) return;
    asked_.remove(pair);
    known_.insert(pair, sameness);
    emit changed();
}

}  // namespace zubrik
