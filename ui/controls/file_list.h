// SPDX-License-Identifier: MIT
#pragma once

#include <QListWidget>
#include <QTimer>

#include <memory>
#include <vector>

#include "platform/files/listing.h"
#include "ui/controls/listing_worker.h"
#include "ui/controls/name_pattern.h"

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    // What a reading on the worker was asked for.
    enum class Awaited { Nothing, Folder, Follow };

    void readFolder();
    // Callable on any thread: it reads nothing of the list.
    static std::vector<Line> listLines(FolderSource& folders, const FileName& path,
                                       const NamePattern& pattern);
    static Line lineFor(const FileName& name);
    // Shows the lines with as little rebuilt as can be; raises nothing.
    void showLines(std::vector<Line> lines);
    void showFolderLines(std::vector<Line> lines);
    // Shows the folder read again keeping the selection, and tells.
    void showFollowed(std::vector<Line> lines);
    void watchFolder();
    // Has the worker read the folder again, for a change from outside.
    void followFolder();
    void listInBackground(Awaited what);
    // Takes what the worker handed over (called queued, by name, from the worker).
    Q_INVOKABLE void takeListing();
    // Brings the lines in step with the new ones by inserting and removing only the lines that
    // differ; false, with nothing done, when too many differ for that to pay.
    bool applyChanges(const std::vector<Line>& lines);
    static QListWidgetItem* newItem(const Line& line);

    FolderSource& folders_;
    SortedMarks* marks_ = nullptr;
    FileName path_;
    std::vector<Line> lines_;  // in the order shown
    NamePattern pattern_;
    bool changingByCode_ = false;         // silences clicked() while the code itself selects
    std::unique_ptr<FolderWatch> watch_;  // none where the folder cannot be watched: F5 only
    // Gathers the changes of a burst (a camera's import) into one reading of the folder.
    QTimer followTimer_;
    Awaited awaited_ = Awaited::Nothing;
    quint64 ticket_ = 0;  // the latest reading asked for; an older one that comes is dropped
    struct Handed {
        quint64 ticket = 0;
        std::vector<Line> lines;
        bool unchanged = false;  // the same names as the lines shown: nothing to bring in step
    };
    // The names of the lines shown, summed as hashes and counted: a follow-up reading after a
    // change of our own (a picture moved out and already taken off) is told apart on the worker
    // without a line compared on the GUI thread.
    static quint64 sumOf(const std::vector<Line>& lines);
    quint64 namesSum_ = 0;
    Handover<Handed> handed_;
    // Last: it waits for a running job before the rest of the list goes.
    ListingWorker worker_;
};

}  // namespace zubrik
