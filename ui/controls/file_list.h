// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QListWidget>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files/listing.h"
#include "ui/controls/listing.h"
#include "ui/controls/name_pattern.h"
#include "work/work_queue.h"

namespace zubrik {

class SortedMarks;

// The files of one folder that match a pattern such as "*.gif;*.jpg;*.bmp" (case ignored),
// sorted by name as shown (case ignored, ties by case), hidden files left out, single selection.
// clicked() is raised when the user selects a line by mouse or keys, including a click on the
// line already selected; a selection made from code raises nothing. A line shows its name as
// the user reads it (FileName::shown); fileName() is the name itself, its bytes kept.
// The list follows its folder: files that come, go or are renamed there from outside show
// within a moment, a burst of them at once, with the selected file kept selected by name.
class FileList : public QListWidget {
    Q_OBJECT
public:
    FileList(FolderSource& folders, QWidget* parent = nullptr);

    // The slotNumbers the named file went to this run, drawn to the right of its name; none: no
    // mark.
    void setSentTo(const FileName& name, const QList<int>& slotNumbers);
    // The mark drawn on the named file's line, empty when none.
    QString sentMark(const FileName& name) const;

    struct Line {
        FileName name;  // as listed
        QString text;   // as shown
        QString key;    // text with its case folded, made once: a large folder sorts by it
    };

    FileName path() const { return path_; }
    // Lists another folder; nothing is selected afterwards. A folder that cannot be listed
    // leaves the list empty. The folder already listed is kept as it is (see refresh). In the
    // background the list is empty until the lines come, and listed() says when they have.
    void setPath(const FileName& path, Listing how = Listing::Wait);
    // A folder's lines are still to come from the worker.
    bool isListing() const { return awaited_ != Awaited::Nothing; }
    QString pattern() const { return pattern_.text(); }
    // Wildcards separated by ";". Re-reads the folder when one is set.
    void setPattern(const QString& pattern);
    // With RAW files listed, a camera's RAW file that has no JPEG of its shot among the lines
    // is a line of its own (fileListLines). Switched, the folder is read again in the
    // background, the selected file kept selected where it is still a line, else the line in
    // its place, as for a change from outside.
    bool rawFilesListed() const { return rawFiles_; }
    void setRawFilesListed(bool on);

    // Name of the selected file, empty when none is selected.
    FileName fileName() const;
    // Name of the file on a line, empty for a line out of range.
    FileName fileNameAt(int line) const;
    // Selected line counted from 0, -1 when none.
    int listIndex() const;
    int listCount() const;
    bool selected(int line) const;
    // The line of the named file, -1 when it is not listed.
    int lineOf(const FileName& name) const;
    // Selects or deselects a line without raising clicked(), makes it the current line and
    // scrolls it into view. A line out of range changes nothing.
    void setSelected(int line, bool on);
    // Re-reads the folder; nothing is selected afterwards.
    void refresh();
    // Re-reads the folder as a change from outside does (F5), raising changedOutside() once
    // the lines are in step.
    void reread(Listing how = Listing::Wait);
    // A file this program put in or took out of the folder: one line in its sorted place
    // (if the name matches the pattern) or one line less, the selection kept by name (the
    // selected name removed: the line now in its place), and no clicked().
    void addName(const FileName& name);
    void removeName(const FileName& name);

signals:
    void clicked();
    // The folder was read again for a change from outside (or reread()), whether or not any
    // line changed: a file may have been written anew under its name. The selected file stays
    // selected; when it has gone, the line now in its place (the last, for a shorter list) is
    // selected instead and selectedGone is true.
    void changedOutside(bool selectedGone);
    // The lines of a folder set to be listed in the background are there, none selected.
    void listed();
    // What the worker was reading is in, or a reading here stood in for it: isListing()
    // turned false.
    void listingDone();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // What a reading on the worker was asked for.
    enum class Awaited { Nothing, Folder, Follow };

    void readFolder();
    // Reads the folder on this thread, its watch set first; the worker is told what it stands on.
    std::vector<Line> listHere();
    // Callable on any thread: it reads nothing of the list.
    static std::vector<Line> listLines(FolderSource& folders, const FileName& path,
                                       const NamePattern& pattern, bool rawFiles);
    // Whether a name added is a line: taken by the pattern, or a RAW file whose shot has no
    // JPEG line. A JPEG's RAW lines go when it comes.
    bool takesAdded(const Line& line);
    static Line lineFor(const FileName& name);
    // Shows the lines with as little rebuilt as can be; raises nothing.
    void showLines(std::vector<Line> lines);
    void showFolderLines(std::vector<Line> lines);
    // Shows the folder read again keeping the selection, and tells.
    void showFollowed(std::vector<Line> lines);
    // After the lines changed for a reading: the file that was selected, by name, or the line
    // now in its place; then tells.
    void keepSelected(const FileName& name, int line);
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
    // The lines that went and came, and our own changes that the reading overtakes; the
    // selection kept as for any change from outside.
    void applyEdits(std::vector<Line>& gone, std::vector<Line>& came);
    // Inserts and removes the lines with one item operation each, the lines' vector shifted
    // once; both sorted, every removed line shown, no inserted one.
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
    static QListWidgetItem* newItem(const Line& line);

    FolderSource& folders_;
    SortedMarks* marks_ = nullptr;
    FileName path_;
    std::vector<Line> lines_;  // in the order shown
    NamePattern pattern_;
    bool rawFiles_ = false;
    bool changingByCode_ = false;               // silences clicked() while the code itself selects
    std::unique_ptr<FolderWatch> watch_;        // none where the folder cannot be watched: F5 only
    std::function<void()> startWatch_ = [] {};  // the watch's starter, run before each reading
    // Gathers the changes of a burst (a camera's import) into one reading of the folder.
    QTimer followTimer_;
    // A line went: the view lays its lines out again in a turn of its own (rowsAboutToBeRemoved).
    QTimer layoutTimer_;
    Awaited awaited_ = Awaited::Nothing;
    quint64 ticket_ = 0;  // the latest reading asked for; an older one that comes is dropped
    quint64 base_ = 0;    // the reading or listing the lines shown stand on
    QHash<FileName, OwnChange> own_;
    struct Handed {
        quint64 ticket = 0;
        bool full = true;
        std::vector<Line> lines;  // full: every line; otherwise the lines that came
        std::vector<Line> gone;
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
    // Last: it waits for a running job before the rest of the list goes.
    WorkQueue worker_{Waiting::InOrder};
};

}  // namespace zubrik
