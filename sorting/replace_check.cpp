// SPDX-License-Identifier: MIT
#include "sorting/replace_check.h"

namespace zubrik {

ReplaceCheck::ReplaceCheck(FileSystem& files, QObject* parent) : QObject(parent), files_(files) {
    pool_.setMaxThreadCount(1);
}

ReplaceCheck::~ReplaceCheck() { pool_.waitForDone(); }

ReplaceFinding ReplaceCheck::look(const FileName& source, const FileName& target, int generation) {
    // A slot at the picture's own folder: the taken name is the picture itself.
    if (source.cleaned() == target.cleaned()) return ReplaceFinding{.sameFile = true};
    const Pair pair{source.bytes(), target.bytes()};
    if (const auto found = known_.constFind(pair);
        found != known_.constEnd() && found->generation == generation) {
        return found->finding;
    }
    const ReplaceFinding notYet{.known = false};
    if (const auto found = asked_.constFind(pair);
        found != asked_.constEnd() && *found == generation) {
        return notYet;
    }
    asked_.insert(pair, generation);
    {
        // Handed to the worker under the lock rather than inside the pool's job.
        const std::lock_guard lock(mutex_);
        todo_.push_back(Job{pair, Answer{generation, {}}});
    }
    pool_.start([this] {
        Job job;
        {
            const std::lock_guard lock(mutex_);
            job = todo_.front();
            todo_.pop_front();
        }
        job.answer.finding = lookAtReplace(files_, FileName::fromBytes(job.pair.first),
                                           FileName::fromBytes(job.pair.second));
        {
            const std::lock_guard lock(mutex_);
            done_.push_back(job);
        }
        QMetaObject::invokeMethod(this, "takeAnswers", Qt::QueuedConnection);
    });
    return notYet;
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
        if (asked == asked_.end() || *asked != job.answer.generation) continue;
        asked_.erase(asked);
        known_.insert(job.pair, job.answer);
        learned = true;
    }
    if (learned) emit changed();
}

}  // namespace zubrik
