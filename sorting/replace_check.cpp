// SPDX-License-Identifier: MIT
#include "sorting/replace_check.h"

#include <algorithm>

namespace zubrik {

ReplaceCheck::ReplaceCheck(FileSystem& files, QObject* parent) : QObject(parent), files_(files) {
    pool_.setMaxThreadCount(1);
}

ReplaceCheck::~ReplaceCheck() { pool_.waitForDone(); }

ReplaceFinding ReplaceCheck::look(const FileName& source, const FileName& target, int generation) {
    return ask(source, target, generation, When::Now);
}

void ReplaceCheck::lookAhead(const FileName& source, const FileName& target, int generation) {
    ask(source, target, generation, When::Ahead);
}

void ReplaceCheck::dropLooksAhead() {
    std::deque<Job> dropped;
    {
        const std::lock_guard lock(mutex_);
        dropped.swap(ahead_);
    }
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
            const std::lock_guard lock(mutex_);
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
    {
        // Handed to the worker under the lock rather than inside the pool's job.
        const std::lock_guard lock(mutex_);
        (when == When::Now ? todo_ : ahead_).push_back(Job{folderKey, pair, generation, {}});
    }
    pool_.start([this] { lookAtNext(); });
    return notYet;
}

void ReplaceCheck::lookAtNext() {
    Job job;
    {
        const std::lock_guard lock(mutex_);
        std::deque<Job>& from = !todo_.empty() ? todo_ : ahead_;
        // Dropped since it was asked for: one start per job asked, so nothing is left behind.
        if (from.empty()) return;
        job = from.front();
        from.pop_front();
    }
    job.finding = lookAtReplace(files_, FileName::fromBytes(job.pair.first),
                                FileName::fromBytes(job.pair.second));
    {
        const std::lock_guard lock(mutex_);
        done_.push_back(job);
    }
    QMetaObject::invokeMethod(this, "takeAnswers", Qt::QueuedConnection);
}

bool ReplaceCheck::idle() const {
    const std::lock_guard lock(mutex_);
    return asked_.isEmpty() && done_.empty();
}

void ReplaceCheck::takeAnswers() {
    std::vector<Job> answers;
    {
        const std::lock_guard lock(mutex_);
        answers.swap(done_);
    }
    bool learned = false;
    for (const Job& job : answers) {
        const auto asked = asked_.find(job.pair);
        // Asked again for a newer generation: the answer to that one is still to come.
        if (asked == asked_.end() || *asked != job.generation) continue;
        asked_.erase(asked);
        const auto folder = folders_.find(job.folder);
        if (folder == folders_.end() || folder->generation != job.generation) continue;
        folder->known.insert(job.pair, job.finding);
        learned = true;
    }
    if (learned) emit changed();
}

}  // namespace zubrik
