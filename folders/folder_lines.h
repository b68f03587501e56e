// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "folders/folder_names_feed.h"
#include "folders/listing.h"
#include "folders/name_pattern.h"
#include "platform/files/listing.h"
#include "work/work_queue.h"

namespace zubrik {

// The lines of one folder: its files that match a pattern such as "*.gif;*.jpg;*.bmp" (case
// ignored), sorted by name as shown (case ignored, ties by case), hidden files left out. A
// line shows its name as the user reads it (FileName::shown); fileNameAt() is the name itself,
// its bytes kept. The lines follow their folder: files that come, go or are renamed there from
// outside show within a moment, a burst of them at once. Each line also carries the slots its
// file went to this run (SlotsRole), kept by name so that they follow the line.
class FolderLines : public QAbstractListModel {
    Q_OBJECT
public:
    // The slots a line's file went to, counted from 0, as a QList<int>; empty for none.
    static constexpr int SlotsRole = Qt::UserRole + 1;

    explicit FolderLines(FolderSource& folders, QObject* parent = nullptr);
    // Tells the feed which folder the lines follow, and hands it every name read in a folder
    // it wants.
    void setNamesFeed(FolderNamesFeed* feed);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    struct Line {
        FileName name;  // as listed
        QString text;   // as shown
        QString key;    // text with its case folded, made once: a large folder sorts by it
    };

    FileName path() const { return path_; }
    // Lists another folder. A folder that cannot be listed leaves no line. The folder already
    // listed is kept as it is (see refresh). In the background there is no line until they
    // come, and listed() says when they have.
    void setPath(const FileName& path, Listing how = Listing::Wait);
    // A folder's lines are still to come from the worker.
    bool isListing() const { return awaited_ != Awaited::Nothing; }
    QString pattern() const { return pattern_.text(); }
    // Wildcards separated by ";". Re-reads the folder when one is set.
    void setPattern(const QString& pattern);
    // With RAW files listed, a camera's RAW file that has no JPEG of its shot among the lines
    // is a line of its own (fileListLines). Switched, the folder is read again in the
    // background, as for a change from outside.
    bool rawFilesListed() const { return rawFiles_; }
    void setRawFilesListed(bool on);

    int count() const { return static_cast<int>(lines_.size()); }
    // Name of the file on a line, empty for a line out of range.
    FileName fileNameAt(int line) const;
    // The line of the named file, -1 when it is not listed.
    int lineOf(const FileName& name) const;
    // Re-reads the folder here and now, as a folder's own lines (folderShown()).
    void refresh();
    // Re-reads the folder as a change from outside does (F5), between followingOutside() and
    // followedOutside().
    void reread(Listing how = Listing::Wait);
    // A file this program put in or took out of the folder: one line in its sorted place
    // (if the name matches the pattern) or one line less. A JPEG added takes the place of
    // its shot's RAW lines (displacedBy), which go first.
    void addName(const FileName& name);
    std::vector<FileName> displacedBy(const FileName& name) const;
    void removeName(const FileName& name);

    // The slots the named file went to this run; none: no mark.
    void setSlots(const FileName& name, const QList<int>& slotNumbers);
    QList<int> slotsOf(const FileName& name) const { return slots_.value(name); }

signals:
    // The lines are a folder's own, as read: nothing on them is to be kept selected.
    void folderShown();
    // A reading of the folder for a change from outside (or reread()) is about to change the
    // lines, and has changed them: whether or not any line changed, a file may have been
    // written anew under its name.
    void followingOutside();
    void followedOutside();
    // The lines of a folder set to be listed in the background are there.
    void listed();
    // A line's slots changed. Not dataChanged: a list view lays out every line again on that
    // (2 ms at 10^5 lines, on every click), though a mark leaves each line's size as it is.
    void marksChanged(const QModelIndex& line);
    // What the worker was reading is in, or a reading here stood in for it: isListing()
    // turned false.
    void listingDone();

private:
    // What a reading on the worker was asked for.
    enum class Awaited { Nothing, Folder, Follow };

    void readFolder();
    // Reads the folder on this thread, its watch set first; the worker is told what it stands on.
    std::vector<Line> listHere();
    // Callable on any thread: it reads nothing of the model.
    // With names, every name in the folder too, from the same reading.
    static std::vector<Line> listLines(FolderSource& folders, const FileName& path,
                                       const NamePattern& pattern, bool rawFiles,
                                       FolderNames* names);
    bool feedsNames() const { return feed_ != nullptr && feed_->wants(path_); }
    // Whether a name added is a line: taken by the pattern, or a RAW file whose shot has no
    // JPEG line; and the RAW lines a JPEG added takes the place of.
    bool takesAdded(const Line& line, std::vector<FileName>* displaced) const;
    static Line lineFor(const FileName& name);
    // Shows the lines with as little rebuilt as can be; raises nothing of its own.
    void showLines(std::vector<Line> lines);
    void showFolderLines(std::vector<Line> lines);
    // Shows the folder read again, between followingOutside() and followedOutside().
    void showFollowed(std::vector<Line> lines);
    void watchFolder();
    // Has the worker read the folder again, for a change from outside.
    void followFolder();
    void listInBackground(Awaited what);
    struct Handed;
    // Takes a reading from the worker.
    void takeListing(Handed handed);
    // Raises listingDone() if a reading was awaited and none is now.
    void tellListingDone(bool wasListing);
    // Brings the lines in step with the new ones by inserting and removing only the lines that
    // differ; false, with nothing done, when too many differ for that to pay.
    bool applyChanges(const std::vector<Line>& lines);
    static bool lineLess(const Line& a, const Line& b);
    // The line's place in the sorted lines: where it is or would go.
    std::size_t placeOf(const Line& line) const;
    bool shows(const Line& line) const;
    void insertLine(std::size_t row, Line line);
    void removeLine(std::size_t row);

    // A follow-up reading of a large folder is compared on the worker, and only what differs
    // comes to the GUI thread.
    //
    // Each reading, and each listing made on the GUI thread, has a ticket. The worker keeps
    // the last readings it made (kept_, touched by its jobs alone) and is given a copy of a
    // listing made here, so that it has the reading the lines shown stand on (base_, passed
    // with the job) and can hand over the lines that came and went since. Only copies cross
    // between the threads; their strings are shared, never written. The lines shown are that
    // reading with our own changes on top (addName / removeName), noted by name in own_. A
    // change of ours made before a reading was asked for is in that reading; one made since
    // stays as we made it. The reading taken, own_ holds only the changes made since it was
    // asked for. When the worker no longer has the base, or too many lines differ, it hands
    // over the whole reading and the lines are brought in step here, as for a listing.
    struct Reading {
        quint64 ticket = 0;
        std::vector<Line> lines;
    };
    struct OwnChange {
        Line line;                // as added, or as it was removed
        bool inBase = false;      // shown in the reading the lines stand on
        bool sinceAsked = false;  // made after the reading on its way was asked for
    };
    void noteOwnChange(const Line& line, bool wasShown);
    // The lines that went and came, and our own changes that the reading overtakes.
    void applyEdits(std::vector<Line>& gone, std::vector<Line>& came);
    // Inserts and removes the lines, each run of neighbours in one model operation; both
    // sorted, every removed line shown, no inserted one.
    void editLines(const std::vector<Line>& removals, std::vector<Line> insertions);
    // Lines taken in full: our own changes since the reading was asked for go on top.
    void showReading(quint64 ticket, std::vector<Line> lines, Awaited what);
    // After the lines shown were set to a reading: our changes since it was asked for again.
    void reapplyOwnChanges(const std::vector<std::pair<Line, bool>>& shownBefore);
    // A listing made on the GUI thread: the worker is given a copy to compare against.
    void baseListed(const std::vector<Line>& lines);
    // On the worker: compares a reading with the one the GUI thread stands on.
    Handed handOver(quint64 ticket, quint64 base, std::vector<Line> lines);
    // The lines that went and came between two sorted readings; false, the two half filled,
    // past the most worth handing over one by one. The lines of after that were in before
    // take before's strings, so that the readings kept share one copy of the names.
    static bool differences(const std::vector<Line>& before, std::vector<Line>& after,
                            std::vector<Line>& gone, std::vector<Line>& came);

    FolderSource& folders_;
    FolderNamesFeed* feed_ = nullptr;
    FileName path_;
    std::vector<Line> lines_;  // in the order shown
    QHash<FileName, QList<int>> slots_;
    NamePattern pattern_;
    bool rawFiles_ = false;
    std::unique_ptr<FolderWatch> watch_;        // none where the folder cannot be watched: F5 only
    std::function<void()> startWatch_ = [] {};  // the watch's starter, run before each reading
    // Gathers the changes of a burst (a camera's import) into one reading of the folder.
    QTimer followTimer_;
    Awaited awaited_ = Awaited::Nothing;
    quint64 ticket_ = 0;  // the latest reading asked for; an older one that comes is dropped
    quint64 base_ = 0;    // the reading or listing the lines shown stand on
    QHash<FileName, OwnChange> own_;
    struct Handed {
        quint64 ticket = 0;
        bool full = true;
        std::vector<Line> lines;  // full: every line; otherwise the lines that came
        std::vector<Line> gone;
        std::optional<FolderNames> names;  // when the feed wanted them
    };
    // What goes to the worker with the next reading asked for, every one of which runs (a
    // reading asked for since only makes it skip the reading itself):
    // - the edits' vectors, to be freed there. Freeing a block of the worker's heap here can
    //   set the allocator sorting through all the small blocks the worker freed while reading
    //   (the names of a whole folder), holding the window meanwhile.
    Handed spent_;
    // - a listing made here, for the worker to keep.
    std::optional<Reading> given_;
    CancelToken asked_;  // the reading on its way; a newer one asked for stops it
    // The worker's alone, touched by its jobs only: a listing made here not kept yet, and its
    // last readings.
    std::optional<Reading> toKeep_;
    std::vector<Reading> kept_;
    // Last: it waits for a running job before the rest of the model goes.
    WorkQueue worker_{Waiting::InOrder};
};

}  // namespace zubrik
