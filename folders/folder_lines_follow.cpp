// SPDX-License-Identifier: MIT
// The lines following their folder: the readings on the worker, and what they change.
#include "folders/folder_lines.h"

#include <algorithm>
#include <utility>

namespace zubrik {

namespace {

// Past this many lines come and gone the list is built anew: one item at a time would cost
// more, and so would the edits' own hand-over.
constexpr std::size_t kMostEdits = 256;
// The reading the lines stand on, the latest, and one to spare for a reading dropped.
constexpr std::size_t kKeptReadings = 3;

}  // namespace

void FolderLines::watchFolder() {
    followTimer_.stop();
    // The old watch goes first: a folder's watch must not outlive its listing.
    watch_.reset();
    if (feed_ != nullptr) feed_->setFollowed(path_);
    if (path_.isEmpty()) return;
    // The first change of a burst starts the wait and later ones ride along, so a steady
    // stream of new files still shows within a moment rather than once it ends.
    watch_ = folders_.watchFolder(path_, [this] {
        if (!followTimer_.isActive()) followTimer_.start();
    });
    // Set by whichever reading of the folder runs first, on the worker or here.
    startWatch_ = watch_ ? watch_->starter() : std::function<void()>([] {});
}

void FolderLines::followFolder() {
    // A folder whose first lines are still to come is read again as such: listed() is still
    // owed for it.
    listInBackground(awaited_ == Awaited::Folder ? Awaited::Folder : Awaited::Follow);
}

void FolderLines::reread(Listing how) {
    followTimer_.stop();
    if (how == Listing::InBackground) {
        followFolder();
        return;
    }
    const bool wasListing = isListing();
    showFollowed(listHere());
    tellListingDone(wasListing);
}

void FolderLines::listInBackground(Awaited what) {
    awaited_ = what;
    const quint64 ticket = ++ticket_;
    // A folder's first reading has nothing to be compared with: the lines will stand on it.
    const quint64 base = what == Awaited::Follow ? base_ : ticket;
    // The reading comes after our changes so far: they will be in it.
    for (OwnChange& change : own_) change.sinceAsked = false;
    // Only the latest reading matters: one asked for before it and not started yet is skipped.
    asked_.cancel();
    // The job holds copies only: the pattern is built again on the worker, not shared with it.
    asked_ = worker_.run<Handed>(
        [this, ticket, base, names = feedsNames(), &folders = folders_, path = path_,
         pattern = pattern_.text(), rawFiles = rawFiles_, startWatch = startWatch_,
         given = std::exchange(given_, std::nullopt),
         spent = std::exchange(spent_, Handed{})](const CancelToken& token) mutable {
            spent = Handed{};
            // Only the latest listing made here is of use.
            if (given) toKeep_ = std::exchange(given, std::nullopt);
            if (token.cancelled()) return Handed{};
            // The watch first: a change while the folder is read is told, and read again.
            startWatch();
            std::optional<FolderNames> read;
            if (names) read.emplace();
            Handed handed = handOver(
                ticket, base,
                listLines(folders, path, NamePattern(pattern), rawFiles, read ? &*read : nullptr));
            handed.names = std::move(read);
            return handed;
        },
        [this](Handed handed) { takeListing(std::move(handed)); });
}

FolderLines::Handed FolderLines::handOver(quint64 ticket, quint64 base, std::vector<Line> lines) {
    if (toKeep_) kept_.push_back(*std::exchange(toKeep_, std::nullopt));
    // The lines shown stand on base or on a later reading: older ones are done with.
    std::erase_if(kept_, [base](const Reading& kept) { return kept.ticket < base; });
    Handed handed;
    handed.ticket = ticket;
    const auto from = std::find_if(kept_.begin(), kept_.end(),
                                   [base](const Reading& kept) { return kept.ticket == base; });
    if (from != kept_.end() && differences(from->lines, lines, handed.gone, handed.lines)) {
        handed.full = false;
    } else {
        handed.gone.clear();
        handed.lines = lines;
    }
    kept_.push_back(Reading{ticket, std::move(lines)});
    if (kept_.size() > kKeptReadings) {
        // The oldest but the one the lines shown stand on: a reading taken later would be
        // compared with it.
        const auto older = [base](const Reading& a, const Reading& b) {
            return (a.ticket != base && a.ticket < b.ticket) || b.ticket == base;
        };
        kept_.erase(std::min_element(kept_.begin(), kept_.end(), older));
    }
    return handed;
}

bool FolderLines::differences(const std::vector<Line>& before, std::vector<Line>& after,
                              std::vector<Line>& gone, std::vector<Line>& came) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < before.size() || j < after.size()) {
        if (gone.size() + came.size() > kMostEdits) return false;
        if (j == after.size() || (i < before.size() && lineLess(before[i], after[j]))) {
            gone.push_back(before[i++]);
        } else if (i == before.size() || lineLess(after[j], before[i])) {
            came.push_back(after[j++]);
        } else {
            after[j++] = before[i++];
        }
    }
    return true;
}

void FolderLines::takeListing(Handed handed) {
    // Older than a reading asked for since.
    if (handed.ticket != ticket_) return;
    const Awaited what = std::exchange(awaited_, Awaited::Nothing);
    if (handed.names && feed_ != nullptr) feed_->tell(path_, *std::exchange(handed.names, {}));
    if (handed.full) {
        showReading(handed.ticket, std::move(handed.lines), what);
    } else {
        // Edits come only for a follow-up reading compared with base_, which has not moved
        // since: anything that moves it asks for a newer reading.
        base_ = handed.ticket;
        applyEdits(handed.gone, handed.lines);
        handed.gone.clear();
        handed.lines.clear();
        spent_ = std::move(handed);
    }
    tellListingDone(what != Awaited::Nothing);
}

void FolderLines::baseListed(const std::vector<Line>& lines) {
    base_ = ticket_;
    own_.clear();
    given_ = Reading{ticket_, lines};
}

void FolderLines::showReading(quint64 ticket, std::vector<Line> lines, Awaited what) {
    base_ = ticket;
    if (what == Awaited::Folder) {
        own_.clear();
        showFolderLines(std::move(lines));
        emit listed();
        return;
    }
    std::vector<std::pair<Line, bool>> shownBefore;
    for (const OwnChange& change : std::as_const(own_)) {
        if (change.sinceAsked) shownBefore.emplace_back(change.line, shows(change.line));
    }
    own_.clear();
    emit followingOutside();
    showLines(std::move(lines));
    reapplyOwnChanges(shownBefore);
    emit followedOutside();
}

void FolderLines::reapplyOwnChanges(const std::vector<std::pair<Line, bool>>& shownBefore) {
    std::vector<Line> removals;
    std::vector<Line> insertions;
    for (const auto& [line, shown] : shownBefore) {
        const bool inBase = shows(line);
        if (shown != inBase) (shown ? insertions : removals).push_back(line);
        own_.insert(line.name, OwnChange{line, inBase, true});
    }
    std::sort(removals.begin(), removals.end(), lineLess);
    std::sort(insertions.begin(), insertions.end(), lineLess);
    editLines(removals, std::move(insertions));
}

void FolderLines::showFollowed(std::vector<Line> lines) {
    emit followingOutside();
    showLines(std::move(lines));
    emit followedOutside();
}

void FolderLines::noteOwnChange(const Line& line, bool wasShown) {
    const auto found = own_.find(line.name);
    if (found == own_.end()) {
        // Not changed by us since the reading the lines stand on: shown as that reading has it.
        own_.insert(line.name, OwnChange{line, wasShown, true});
    } else {
        found->line = line;
        found->sinceAsked = true;
    }
}

void FolderLines::applyEdits(std::vector<Line>& gone, std::vector<Line>& came) {
    emit followingOutside();
    std::vector<Line> removals;
    std::vector<Line> insertions;
    const auto settle = [&](Line line, bool inReading) {
        const auto own = own_.find(line.name);
        if (own != own_.end()) {
            // Ours since the reading was asked for: it stays as we left it.
            if (own->sinceAsked) {
                own->inBase = inReading;
                return;
            }
            own_.erase(own);
        }
        if (shows(line) != inReading)
            (inReading ? insertions : removals).push_back(std::move(line));
    };
    for (Line& line : gone) settle(std::move(line), false);
    for (Line& line : came) settle(std::move(line), true);
    // Ours from before the reading on names it did not see change: as the reading has them.
    for (auto own = own_.begin(); own != own_.end();) {
        if (own->sinceAsked) {
            ++own;
            continue;
        }
        if (shows(own->line) != own->inBase) {
            (own->inBase ? insertions : removals).push_back(own->line);
        }
        own = own_.erase(own);
    }
    std::sort(removals.begin(), removals.end(), lineLess);
    std::sort(insertions.begin(), insertions.end(), lineLess);
    editLines(removals, std::move(insertions));
    emit followedOutside();
}

void FolderLines::editLines(const std::vector<Line>& removals, std::vector<Line> insertions) {
    // From the last run of neighbours, so that the rows still to go keep their numbers; each
    // run leaves the lines' vector in one shift.
    std::size_t k = removals.size();
    while (k > 0) {
        const std::size_t last = placeOf(removals[k - 1]);
        std::size_t first = last;
        --k;
        while (k > 0 && first > 0 && placeOf(removals[k - 1]) == first - 1) {
            --first;
            --k;
        }
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                     lines_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        endRemoveRows();
    }
    // From the first, each run of lines that go side by side in one insertion; the rows are
    // found in the lines as they are then.
    std::size_t i = 0;
    while (i < insertions.size()) {
        const std::size_t row = placeOf(insertions[i]);
        std::size_t end = i + 1;
        while (end < insertions.size() &&
               (row == lines_.size() || lineLess(insertions[end], lines_[row]))) {
            ++end;
        }
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(row + (end - i) - 1));
        lines_.insert(
            lines_.begin() + static_cast<std::ptrdiff_t>(row),
            std::make_move_iterator(insertions.begin() + static_cast<std::ptrdiff_t>(i)),
            std::make_move_iterator(insertions.begin() + static_cast<std::ptrdiff_t>(end)));
        endInsertRows();
        i = end;
    }
}

}  // namespace zubrik
