// SPDX-License-Identifier: MIT
// The file list following its folder: the readings on the worker, and what they change.
#include "ui/controls/file_list.h"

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

void FileList::watchFolder() {
    followTimer_.stop();
    // The old watch goes first: a folder's watch must not outlive its listing.
    watch_.reset();
    if (path_.isEmpty()) return;
    // The first change of a burst starts the wait and later ones ride along, so a steady
    // stream of new files still shows within a moment rather than once it ends.
    watch_ = folders_.watchFolder(path_, [this] {
        if (!followTimer_.isActive()) followTimer_.start();
    });
    // Set by whichever reading of the folder runs first, on the worker or here.
    startWatch_ = watch_ ? watch_->starter() : std::function<void()>([] {});
}

void FileList::followFolder() {
    // A folder whose first lines are still to come is read again as such: listed() is still
    // owed for it.
    listInBackground(awaited_ == Awaited::Folder ? Awaited::Folder : Awaited::Follow);
}

void FileList::reread(Listing how) {
    followTimer_.stop();
    if (how == Listing::InBackground) {
        followFolder();
        return;
    }
    const bool wasListing = isListing();
    showFollowed(listHere());
    tellListingDone(wasListing);
}

void FileList::listInBackground(Awaited what) {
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
        [this, ticket, base, &folders = folders_, path = path_, pattern = pattern_.text(),
         rawFiles = rawFiles_, startWatch = startWatch_,
         given = std::exchange(given_, std::nullopt),
         spent = std::exchange(spent_, Handed{})](const CancelToken& token) mutable {
            spent = Handed{};
            // Only the latest listing made here is of use.
            if (given) toKeep_ = std::exchange(given, std::nullopt);
            if (token.cancelled()) return Handed{};
            // The watch first: a change while the folder is read is told, and read again.
            startWatch();
            return handOver(ticket, base, listLines(folders, path, NamePattern(pattern), rawFiles));
        },
        [this](Handed handed) { takeListing(std::move(handed)); });
}

FileList::Handed FileList::handOver(quint64 ticket, quint64 base, std::vector<Line> lines) {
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

bool FileList::differences(const std::vector<Line>& before, std::vector<Line>& after,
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

void FileList::takeListing(Handed handed) {
    // Older than a reading asked for since.
    if (handed.ticket != ticket_) return;
    const Awaited what = std::exchange(awaited_, Awaited::Nothing);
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

void FileList::baseListed(const std::vector<Line>& lines) {
    base_ = ticket_;
    own_.clear();
    given_ = Reading{ticket_, lines};
}

void FileList::showReading(quint64 ticket, std::vector<Line> lines, Awaited what) {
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
    const FileName selectedName = fileName();
    const int selectedLine = listIndex();
    showLines(std::move(lines));
    reapplyOwnChanges(shownBefore);
    keepSelected(selectedName, selectedLine);
}

void FileList::reapplyOwnChanges(const std::vector<std::pair<Line, bool>>& shownBefore) {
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

void FileList::showFollowed(std::vector<Line> lines) {
    const FileName selectedName = fileName();
    const int selectedLine = listIndex();
    showLines(std::move(lines));
    keepSelected(selectedName, selectedLine);
}

void FileList::keepSelected(const FileName& name, int line) {
    bool gone = false;
    if (!name.isEmpty()) {
        const int now = lineOf(name);
        gone = now < 0;
        // By name: lines above it may have come or gone.
        const int select = gone ? std::min(line, count() - 1) : now;
        if (select >= 0 && !selected(select)) {
            setSelected(select, true);
        }
    }
    emit changedOutside(gone);
}

void FileList::noteOwnChange(const Line& line, bool wasShown) {
    const auto found = own_.find(line.name);
    if (found == own_.end()) {
        // Not changed by us since the reading the lines stand on: shown as that reading has it.
        own_.insert(line.name, OwnChange{line, wasShown, true});
    } else {
        found->line = line;
        found->sinceAsked = true;
    }
}

void FileList::applyEdits(std::vector<Line>& gone, std::vector<Line>& came) {
    const FileName selectedName = fileName();
    const int selectedLine = listIndex();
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
    keepSelected(selectedName, selectedLine);
}

void FileList::editLines(const std::vector<Line>& removals, std::vector<Line> insertions) {
    const bool wasChanging = std::exchange(changingByCode_, true);
    // The items go before their lines and come after them, so that a name is there for every
    // item at any moment.
    if (!removals.empty()) {
        std::vector<std::size_t> rows;
        rows.reserve(removals.size());
        for (const Line& line : removals) rows.push_back(placeOf(line));
        // From the last, so that the rows still to go keep their numbers.
        for (std::size_t k = rows.size(); k-- > 0;) delete takeItem(static_cast<int>(rows[k]));
        std::size_t next = 0;
        std::size_t write = rows.front();
        for (std::size_t read = rows.front(); read < lines_.size(); ++read) {
            if (next < rows.size() && rows[next] == read) {
                ++next;
            } else {
                lines_[write++] = std::move(lines_[read]);
            }
        }
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(write), lines_.end());
    }
    if (!insertions.empty()) {
        std::vector<std::size_t> places;
        places.reserve(insertions.size());
        for (const Line& line : insertions) places.push_back(placeOf(line));
        // From the back, each line moved once.
        std::size_t read = lines_.size();
        lines_.resize(lines_.size() + insertions.size());
        std::size_t write = lines_.size();
        for (std::size_t i = insertions.size(); i-- > 0;) {
            while (read > places[i]) lines_[--write] = std::move(lines_[--read]);
            lines_[--write] = std::move(insertions[i]);
        }
        // The selection model moves the selected line down with the lines below a new one.
        for (std::size_t i = 0; i < places.size(); ++i) {
            const std::size_t row = places[i] + i;
            insertItem(static_cast<int>(row), newItem(lines_[row]));
        }
    }
    changingByCode_ = wasChanging;
}

}  // namespace zubrik
