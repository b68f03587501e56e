// SPDX-License-Identifier: MIT
#include "sorting/sorting_session.h"

#include "core/companion_names.h"
#include "sorting/companion_transfer.h"
#include "sorting/next_line.h"
#include "sorting/target_plan.h"

namespace zubrik {

SortingSession::SortingSession(FileSystem& files, FolderNamesFeed* feed, QObject* parent)
    : QObject(parent),
      files_(files),
      numbering_{.digits = 4, .highest = 9990, .dot = "."},
      names_(files, feed),
      same_(files),
      replace_(files),
      queue_(files) {
    // The names cache clears what a killed run left there before it reads the names.
    connect(&destinations_, &Destinations::changed, this, [this](int slot) {
        if (destinations_.hasFolder(slot)) names_.follow(destinations_.folder(slot));
    });
    // A slot folder that changed may hold other files under the names compared.
    connect(&names_, &FolderNameCache::changed, this, [this] {
        same_.forget();
        emit forecastChanged();
    });
    connect(&same_, &SameContentCheck::changed, this, &SortingSession::forecastChanged);
    connect(&replace_, &ReplaceCheck::changed, this, &SortingSession::forecastChanged);
    connect(&queue_, &TransferQueue::transferFinished, this, &SortingSession::finished);
    connect(&queue_, &TransferQueue::undoFinished, this, [this](const UndoOutcome& outcome) {
        if (outcome.entry.finalPath.isEmpty()) {
            emit undoFinished(outcome);
            return;
        }
        names_.reread(outcome.entry.finalPath.folder());
        emit undoFinished(outcome);
    });
    parts_.add(&names_);
    parts_.add(&same_);
    parts_.add(&replace_);
    parts_.add(&queue_);
    connect(&parts_, &AllIdle::becameIdle, this, &SortingSession::becameIdle);
}

void SortingSession::setMove(bool move) {
    if (move == move_) return;
    move_ = move;
    emit optionsChanged();
}

void SortingSession::setOverwrite(bool overwrite) {
    if (overwrite == overwrite_) return;
    overwrite_ = overwrite;
    emit optionsChanged();
}

void SortingSession::setNumbersAfterName(bool after) {
    if (after == numbersAfterName()) return;
    numbering_.place = after ? NumberPlace::AfterName : NumberPlace::InName;
    emit optionsChanged();
}

void SortingSession::setWithCompanions(bool on) {
    if (on == withCompanions_) return;
    withCompanions_ = on;
    emit optionsChanged();
}

void SortingSession::setSkipSameContent(bool skip) {
    if (skip == skipSameContent_) return;
    skipSameContent_ = skip;
    emit optionsChanged();
}

TransferRequest SortingSession::requestFor(int slot, const TransferSubject& subject,
                                           const SlotForecast& cue) const {
    TransferRequest request;
    request.sourceFolder = subject.sourceFolder;
    request.name = subject.name;
    request.slot = slot;
    request.move = move_;
    request.overwrite = overwrite_;
    request.companions = withCompanions_;
    request.numbering = numbering_;
    request.skipSameContent = skipSameContent_;
    // Only a cue that said so lets the old file go without a copy in the trash.
    // A companion's old file is never let go: the cue of one only warns.
    request.oldFileLossTold =
        cue.clash == Clash::ReplacedNotKept && cue.replacedCompanion.isEmpty();
    return request;
}

void SortingSession::moveOn(const TransferSubject& subject) {
    nowListIndex_ =
        lineAfterTransfer(move_, subject.selectedLine, subject.lineCount, nowListIndex_);
}

SessionTransfer SortingSession::queueTransfer(int slot, const TransferSubject& subject) {
    SessionTransfer asked;
    const SlotForecast cue = forecast(subject.sourceFolder, subject.name)[slot];
    asked.request = requestFor(slot, subject, cue);
    QueuedTransfer queued;
    queued.request = asked.request;
    queued.folder = destinations_.folder(slot);
    queued.targetName = cue.targetName;
    if (withCompanions_ && !cue.notSent) {
        for (const FileName& companion : companionsKnown(subject.sourceFolder, subject.name)) {
            queued.companionNames.push_back(
                companionTarget(queued.folder, companion, subject.name, cue.targetName).lastPart());
        }
    }
    queued.bytes = subject.bytes;
    queued.stillShown = subject.stillShown;
    queued.lineBefore = nowListIndex_;
    // Until it ends, the cue of the next picture counts the names as taken.
    reserveNames(queued);
    asked.id = lastQueued_ = queue_.add(queued);
    moveOn(subject);
    asked.lineToSelect = nowListIndex_;
    return asked;
}

void SortingSession::reserveNames(const QueuedTransfer& transfer) {
    names_.reserve(transfer.folder.joined(transfer.targetName));
    for (const FileName& name : transfer.companionNames) {
        names_.reserve(transfer.folder.joined(name));
    }
}

void SortingSession::releaseNames(const QueuedTransfer& transfer) {
    names_.release(transfer.folder.joined(transfer.targetName));
    for (const FileName& name : transfer.companionNames) {
        names_.release(transfer.folder.joined(name));
    }
}

void SortingSession::finished(const QueuedTransfer& transfer, const TransferOutcome& outcome) {
    releaseNames(transfer);
    if (outcome.madeFile()) names_.added(outcome.finalPath);
    for (const CompanionOutcome& companion : outcome.companions) {
        if (!companion.finalPath.isEmpty()) names_.added(companion.finalPath);
    }
    // Nothing was sorted: unless more was asked for since, the list goes on from where it was.
    if (outcome.result == TransferResult::NotShown && transfer.id == lastQueued_) {
        nowListIndex_ = transfer.lineBefore;
    }
    emit transferFinished(transfer, outcome);
}

UndoStep SortingSession::queueUndo(std::optional<QueuedTransfer>* dropped) {
    if (std::optional<QueuedTransfer> waiting = queue_.takeNewestWaiting()) {
        releaseNames(*waiting);
        if (dropped != nullptr) *dropped = std::move(waiting);
        return UndoStep::DroppedWaiting;
    }
    if (!queue_.canUndo()) return UndoStep::Nothing;
    queue_.addUndo();
    return UndoStep::Queued;
}

std::vector<QueuedTransfer> SortingSession::cancelTransfers(
    std::optional<QueuedTransfer>* stopping) {
    std::optional<QueuedTransfer> running;
    std::vector<QueuedTransfer> dropped = queue_.cancel(&running);
    for (const QueuedTransfer& transfer : dropped) {
        releaseNames(transfer);
    }
    // The list goes on from the first picture that was not sent.
    const QueuedTransfer* first = running           ? &*running
                                  : dropped.empty() ? nullptr
                                                    : &dropped.front();
    if (first != nullptr) nowListIndex_ = first->lineBefore;
    if (stopping != nullptr) *stopping = std::move(running);
    return dropped;
}

SlotForecasts SortingSession::forecast(const FileName& sourceFolder, const FileName& name) const {
    SlotForecasts forecasts;
    NameTaken taken = [this](const FileName& path) { return names_.taken(path); };
    const std::vector<FileName> companions =
        withCompanions_ ? companionsKnown(sourceFolder, name) : std::vector<FileName>{};
    // Numbered, the picture takes a number free for its companions too.
    if (!overwrite_ && !companions.empty()) taken = groupTaken(taken, name, companions);
    for (int i = 0; i < kSlotCount; ++i) {
        SlotForecast& forecast = forecasts[static_cast<std::size_t>(i)];
        forecast.targetName = name;
        if (!destinations_.hasFolder(i) || name.isEmpty()) continue;
        const FileName folder = destinations_.folder(i);
        if (!names_.known(folder)) continue;
        const int generation = names_.generation(folder);
        forecast = forecastSlot(
            taken,
            [this, generation](const FileName& source, const FileName& target) {
                return replace_.look(source, target, generation);
            },
            folder, sourceFolder, name, overwrite_, numbering_);
        if (overwrite_) forecastCompanionReplace(forecast, folder, sourceFolder, name, companions);
        // Where nothing is sent for the same content, numbers that ran out do not matter.
        if (forecast.clash != Clash::None &&
            (forecast.clash != Clash::NumbersRanOut || skipSameContent_)) {
            forecast.sameContent =
                same_.compare(sourceFolder.joined(name), folder.joined(name)) == Sameness::Same;
            forecast.notSent = skipSameContent_ && forecast.sameContent;
            if (forecast.notSent) forecast.targetName = name;
        }
    }
    return forecasts;
}

namespace {

// How much a replace's cue warns of: a replace that cannot be kept outweighs one that can.
int weightOf(Clash clash) {
    switch (clash) {
        case Clash::Replaced:
        case Clash::ReplacedUnchecked:
            return 1;
        case Clash::ReplacedNotKept:
            return 2;
        case Clash::None:
        case Clash::Numbered:
        case Clash::NumbersRanOut:
            break;
    }
    return 0;
}

}  // namespace

void SortingSession::forecastCompanionReplace(SlotForecast& forecast, const FileName& folder,
                                              const FileName& sourceFolder, const FileName& name,
                                              const std::vector<FileName>& companions) const {
    // Only a replace, or a free name, goes on to put the companions over theirs.
    if (forecast.clash != Clash::None && weightOf(forecast.clash) == 0) return;
    const int generation = names_.generation(folder);
    for (const FileName& companion : companions) {
        const FileName target = companionTarget(folder, companion, name, forecast.targetName);
        if (!names_.taken(target)) continue;
        const ReplaceFinding finding =
            replace_.look(sourceFolder.joined(companion), target, generation);
        if (finding.known && finding.sameFile) continue;
        const Clash clash = !finding.known                       ? Clash::ReplacedUnchecked
                            : finding.trash == TrashCheck::Keeps ? Clash::Replaced
                                                                 : Clash::ReplacedNotKept;
        if (weightOf(clash) <= weightOf(forecast.clash)) continue;
        forecast.clash = clash;
        forecast.trash = finding.known ? finding.trash : TrashCheck::Keeps;
        forecast.replacedCompanion = target.lastPart();
    }
}

std::vector<FileName> SortingSession::companionsKnown(const FileName& sourceFolder,
                                                      const FileName& name) const {
    std::vector<FileName> companions;
    if (!names_.known(sourceFolder)) return companions;
    for (const std::string& usual : usualCompanionNames(name.toStdString())) {
        const FileName companion = FileName::fromStdString(usual);
        if (names_.taken(sourceFolder.joined(companion))) companions.push_back(companion);
    }
    return companions;
}

void SortingSession::lookAhead(const FileName& sourceFolder, const std::vector<FileName>& names) {
    // The cues count the companions' names, which the source folder's own names tell.
    if (withCompanions_ && !sourceFolder.isEmpty()) names_.follow(sourceFolder);
    // Asked again whenever a cue changes: only the files ahead of another picture make the
    // looks still waiting of no use (the same ones asked again are not asked twice).
    if (sourceFolder != aheadFolder_ || names != aheadNames_) {
        replace_.dropLooksAhead();
        aheadFolder_ = sourceFolder;
        aheadNames_ = names;
    }
    // Only an overwrite's cue waits for a look; numbering is known from the names read.
    if (!overwrite_) return;
    for (int i = 0; i < kSlotCount; ++i) {
        if (!destinations_.hasFolder(i)) continue;
        const FileName folder = destinations_.folder(i);
        if (!names_.known(folder)) continue;
        const int generation = names_.generation(folder);
        for (const FileName& name : names) {
            const FileName target = folder.joined(name);
            if (!name.isEmpty() && names_.taken(target)) {
                replace_.lookAhead(sourceFolder.joined(name), target, generation);
            }
            if (name.isEmpty() || !withCompanions_) continue;
            // Their companions keep their names under an overwrite.
            for (const FileName& companion : companionsKnown(sourceFolder, name)) {
                const FileName companionThere = folder.joined(companion);
                if (names_.taken(companionThere)) {
                    replace_.lookAhead(sourceFolder.joined(companion), companionThere, generation);
                }
            }
        }
    }
}

}  // namespace zubrik
