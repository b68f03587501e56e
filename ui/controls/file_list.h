// SPDX-License-Identifier: MIT
#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QTimer>

#include <functional>

#include "folders/folder_lines.h"
#include "folders/listing.h"

namespace zubrik {

class SortedMarks;

// The lines of a folder (FolderLines) shown one below the other, single selection. clicked()
// is raised when the user selects a line by mouse or keys, including a click on the line
// already selected; a selection made from code raises nothing. When the lines change for a
// reading of the folder from outside, the selected file is kept selected by name.
class FileList : public QListView {
    Q_OBJECT
public:
    FileList(FolderSource& folders, QWidget* parent = nullptr);

    FolderLines& lines() { return lines_; }

    // The slotNumbers the named file went to this run, drawn to the right of its name; none: no
    // mark.
    void setSentTo(const FileName& name, const QList<int>& slotNumbers);
    // The mark drawn on the named file's line, empty when none.
    QString sentMark(const FileName& name) const;
    // What a marked line's tooltip says of the named file's mark.
    void setMarksDetail(std::function<QString(const FileName& name)> detail);
    // Whether the named file is the sharpest frame of its burst, starred on its line; told
    // again with marksChanged() when that may have changed.
    void setSharpest(std::function<bool(const FileName& name)> sharpest);
    void marksChanged();

    FileName path() const { return lines_.path(); }
    // Lists another folder; nothing is selected afterwards (see FolderLines::setPath).
    void setPath(const FileName& path, Listing how = Listing::Wait) { lines_.setPath(path, how); }
    bool isListing() const { return lines_.isListing(); }
    QString pattern() const { return lines_.pattern(); }
    void setPattern(const QString& pattern) { lines_.setPattern(pattern); }
    // See FolderLines: the selected file is kept selected where it is still a line, else the
    // line in its place, as for a change from outside.
    bool rawFilesListed() const { return lines_.rawFilesListed(); }
    void setRawFilesListed(bool on) { lines_.setRawFilesListed(on); }

    // Name of the selected file, empty when none is selected.
    FileName fileName() const;
    // Name of the file on a line, empty for a line out of range.
    FileName fileNameAt(int line) const { return lines_.fileNameAt(line); }
    // The text a line shows, empty for a line out of range.
    QString lineText(int line) const;
    // Where a line is drawn in the viewport; empty for a line out of range.
    QRect lineRect(int line) const;
    // Selected line counted from 0, -1 when none.
    int listIndex() const;
    int listCount() const { return lines_.count(); }
    // The line with the focus frame, -1 when none.
    int currentLine() const { return currentIndex().row(); }
    // Moves the focus frame to a line and selects it, as an arrow key does: clicked() is
    // raised.
    void setCurrentRow(int line) { setCurrentLine(line, QItemSelectionModel::ClearAndSelect); }
    bool selected(int line) const;
    int lineOf(const FileName& name) const { return lines_.lineOf(name); }
    // Selects or deselects a line without raising clicked(), makes it the current line and
    // scrolls it into view. A line out of range changes nothing.
    void setSelected(int line, bool on);
    // Re-reads the folder; nothing is selected afterwards.
    void refresh() { lines_.refresh(); }
    // Re-reads the folder as a change from outside does (F5), raising changedOutside() once
    // the lines are in step.
    void reread(Listing how = Listing::Wait) { lines_.reread(how); }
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

public:
    void doItemsLayout() override;

private:
    void setCurrentLine(int line, QItemSelectionModel::SelectionFlags command);
    // After the lines changed for a reading: the file that was selected, by name, or the line
    // now in its place; then tells.
    void keepSelected();

    FolderLines lines_;
    SortedMarks* marks_ = nullptr;
    std::function<bool(const FileName& name)> sharpest_;
    // Above zero while the code itself, or the lines' own changes, select: clicked() is silent.
    int changingByCode_ = 0;
    // The selection as a reading from outside found it.
    FileName followedName_;
    int followedLine_ = -1;
    // A line went and the view owes its layout of every line (7 ms at 10^5 lines), which a
    // scroll would make at once: the selected line is scrolled to in a turn of its own, after
    // the click that took the line out.
    bool layoutOwed_ = false;
    QPersistentModelIndex scrollTo_;
    QTimer scrollTimer_;
};

}  // namespace zubrik
