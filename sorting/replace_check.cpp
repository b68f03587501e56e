// SPDX-License-Identifier: MIT
#include "sorting/replace_check.h"

#include <algorithm>

namespace zubrik {

ReplaceCheck::ReplaceCheck(FileSystem& files, QObject* parent) : QObject(parent), files_(files) {
    connect(&work_, &WorkQueue::becameIdle, this, [this] {
        if (idle()) emit becameIdle();
    });
}

ReplaceFinding ReplaceCheck::look(const FileName& source, const FileName& target, int generation) {
    return ask(source, target, generation, When::Now);
}

void ReplaceCheck::lookAhead(const FileName& source, const FileName& target, int generation) {
    ask(source, target, generation, When::Ahead);
}

void ReplaceCheck::dropLooksAhead() {
    const std::deque<Job> dropped = std::exchange(ahead_, {});
    for (const Job& job : dropped) {
        const auto asked = asked_.constFind(job.pair);
        if (asked != asked_.constEnd() && *asked == job.generation) asked_.erase(asked);
    }
}

ReplaceFinding ReplaceCheck::ask(const FileName& source, const FileName& target, int generation,
                                 When when) {
    // A slot at the picture's own folder: the taken name is the picture itself.
    if (source.cleaned() == target.cleaned()) return ReplaceFinding{.sameFile = true};
    const Pair pair{source.bytes(), target.bytes()};
    const QByteArray folderKey = target.cleaned().folder().bytes();
    Folder& folder = folders_[folderKey];
    // The folder was read again: what was learned there may be of files replaced since.
    if (folder.generation != generation) {
        folder.generation = generation;
        folder.known.clear();
    }
    if (const auto found = folder.known.constFind(pair); found != folder.known.constEnd()) {
        return *found;
    }
    const ReplaceFinding notYet{.known = false};
    if (const auto found = asked_.constFind(pair);
        found != asked_.constEnd() && *found == generation) {
        if (when == When::Now) {
            // Asked ahead and now on screen: it goes before the others asked ahead.
            const auto waiting = std::find_if(ahead_.begin(), ahead_.end(), [&](const Job& job) {
                return job.pair == pair && job.generation == generation;
            });
            if (waiting != ahead_.end()) {
                todo_.push_back(*waiting);
                ahead_.erase(waiting);
            }
        }
        return notYet;
    }
    asked_.insert(pair, generation);
    (when == When::Now ? todo_ : ahead_).push_back(Job{folderKey, pair, generation, {}});
    lookAtNext();
    return notYet;
}

void ReplaceCheck::lookAtNext() {
    if (looking_) return;
    std::deque<Job>& from = !todo_.empty() ? todo_ : ahead_;
    if (from.empty()) return;
    Job job = std::move(from.front());
    from.pop_front();
    looking_ = true;
    work_.run<Job>(
        [&files = files_, job = std::move(job)](const CancelToken&) mutable {
            job.finding = lookAtReplace(files, FileName::fromBytes(job.pair.first),
                                        FileName::fromBytes(job.pair.second));
            return job;
        },
        [this](const Job& answer) {
            looking_ = false;
            // The worker goes on with the next look while this answer is taken in.
            lookAtNext();
            take(answer);
        });
}

bool ReplaceCheck::idle() const {
    return asked_.isEmpty() && todo_.empty() && ahead_.empty() && !looking_ && work_.idle();
}

void ReplaceCheck::take(const Job& answer) {
    const auto asked = asked_.find(answer.pair);
    // Asked again for a newer generation: the answer to that one is still to come.
    if (asked == asked_.end() || *asked != answer.generation) return;
    asked_.erase(asked);
    const auto folder = folders_.find(answer.folder);
    if (folder == folders_.end() || folder->generation != answer.generation) return;
    folder->known.insert(answer.pair, answer.finding);
    emit changed();
}

}  // namespace zubrik
