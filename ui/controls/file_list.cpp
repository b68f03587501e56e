// SPDX-License-Identifier: MIT
#include "ui/controls/file_list.h"
#include "ui/controls/sorted_marks.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace zubrik {

FileList::FileList(FolderSource& folders, QWidget* parent)
    : QListView(parent), lines_(folders, this) {
    // A change of the lines moves or clears the selection and the current line; that is no
    // click. The guard goes up before the selection model hears of the change (connected
    // before it is made) and down after it has (connected after).
    const auto hold = [this] { ++changingByCode_; };
    const auto release = [this] { --changingByCode_; };
    connect(&lines_, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(&lines_, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(&lines_, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    setModel(&lines_);
    connect(&lines_, &QAbstractItemModel::rowsInserted, this, release);
    connect(&lines_, &QAbstractItemModel::rowsRemoved, this, release);
    connect(&lines_, &QAbstractItemModel::modelReset, this, release);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Uniform sizes spare the view from measuring every line of a large folder.
    setUniformItemSizes(true);
    marks_ = new SortedMarks(this);
    setItemDelegate(marks_);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (changingByCode_ == 0) emit clicked();
    });
    connect(&lines_, &FolderLines::folderShown, this, [this] {
        ++changingByCode_;
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
        clearSelection();
        --changingByCode_;
    });
    connect(&lines_, &FolderLines::followingOutside, this, [this] {
        followedName_ = fileName();
        followedLine_ = listIndex();
    });
    connect(&lines_, &FolderLines::followedOutside, this, &FileList::keepSelected);
    scrollTimer_.setSingleShot(true);
    scrollTimer_.setInterval(0);
    connect(&scrollTimer_, &QTimer::timeout, this, [this] {
        if (scrollTo_.isValid()) scrollTo(scrollTo_);
    });
    connect(&lines_, &FolderLines::marksChanged, this,
            [this](const QModelIndex& line) { update(line); });
    connect(&lines_, &FolderLines::listed, this, &FileList::listed);
    connect(&lines_, &FolderLines::listingDone, this, &FileList::listingDone);
}

void FileList::addName(const FileName& name) {
    // The RAW lines a JPEG of their shot takes the place of go as our own removals do.
    for (const FileName& rawLine : lines_.displacedBy(name)) removeName(rawLine);
    lines_.addName(name);
}

void FileList::removeName(const FileName& name) {
    const int row = lineOf(name);
    if (row < 0) return;
    const bool wasSelected = selected(row);
    lines_.removeName(name);
    // As when it goes from outside: the line now in its place, rather than whatever the view
    // would pick.
    if (wasSelected) {
        setSelected(std::min(row, listCount() - 1), true);
    }
}

void FileList::keepSelected() {
    bool gone = false;
    const FileName name = std::exchange(followedName_, FileName());
    if (!name.isEmpty()) {
        const int now = lineOf(name);
        gone = now < 0;
        // By name: lines above it may have come or gone.
        const int select = gone ? std::min(followedLine_, listCount() - 1) : now;
        if (select >= 0 && !selected(select)) {
            setSelected(select, true);
        }
    }
    emit changedOutside(gone);
}

void FileList::setSentTo(const FileName& name, const QList<int>& slotNumbers) {
    lines_.setSlots(name, slotNumbers);
}

void FileList::setMarksDetail(std::function<QString(const FileName& name)> detail) {
    marks_->detailOf = [this, detail = std::move(detail)](const QModelIndex& index) {
        return detail(fileNameAt(index.row()));
    };
}

void FileList::setSharpest(std::function<bool(const FileName& name)> sharpest) {
    sharpest_ = std::move(sharpest);
    marks_->sharpestOf = [this](const QModelIndex& index) {
        return sharpest_ && sharpest_(fileNameAt(index.row()));
    };
}

void FileList::marksChanged() { viewport()->update(); }

QString FileList::sentMark(const FileName& name) const {
    return SortedMarks::markText(lines_.slotsOf(name), sharpest_ && sharpest_(name));
}

FileName FileList::fileName() const { return fileNameAt(listIndex()); }

QString FileList::lineText(int line) const { return lines_.index(line).data().toString(); }

QRect FileList::lineRect(int line) const { return visualRect(lines_.index(line)); }

int FileList::listIndex() const {
    const QModelIndexList lines = selectionModel()->selectedIndexes();
    return lines.isEmpty() ? -1 : lines.first().row();
}

bool FileList::selected(int line) const {
    const QModelIndex found = lines_.index(line);
    return found.isValid() && selectionModel()->isSelected(found);
}

void FileList::setCurrentLine(int line, QItemSelectionModel::SelectionFlags command) {
    selectionModel()->setCurrentIndex(lines_.index(line), command);
}

void FileList::setSelected(int line, bool on) {
    const QModelIndex found = lines_.index(line);
    if (!found.isValid()) {
        return;
    }
    ++changingByCode_;
    setCurrentLine(line, on ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Deselect);
    --changingByCode_;
    if (layoutOwed_) {
        scrollTo_ = found;
        scrollTimer_.start();
        return;
    }
    scrollTimer_.stop();
    scrollTo(found);
}

void FileList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QListView::rowsAboutToBeRemoved(parent, start, end);
    layoutOwed_ = true;
}

void FileList::doItemsLayout() {
    QListView::doItemsLayout();
    layoutOwed_ = false;
}

void FileList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool nothingSelected =
        listIndex() < 0 && listCount() > 0 && event->modifiers() == Qt::NoModifier;
    // With nothing selected, the first Down or Up selects the line with the focus frame (the
    // first line, once the list has been tabbed into) rather than the one past it, so that a
    // walk from the keyboard misses no picture.
    if (nothingSelected && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        setCurrentLine(currentLine() >= 0 ? currentLine() : 0, QItemSelectionModel::ClearAndSelect);
        scrollTo(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
    // Home or Page Up on the line that has the frame moves nothing, so it would select nothing.
    const bool jump = key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp ||
                      key == Qt::Key_PageDown;
    if (nothingSelected && jump && listIndex() < 0 && currentLine() >= 0) {
        setCurrentLine(currentLine(), QItemSelectionModel::ClearAndSelect);
    }
}

void FileList::mousePressEvent(QMouseEvent* event) {
    // Pressing the line that is already selected changes no selection, yet it is a click.
    const QPersistentModelIndex hit = indexAt(event->position().toPoint());
    // Below the last line there is no file to choose: the line chosen stays chosen, where the
    // view would clear it and leave the keys with nothing to act on.
    if (!hit.isValid()) {
        event->accept();
        return;
    }
    const bool hitSelected = hit.isValid() && selectionModel()->isSelected(hit);
    QListView::mousePressEvent(event);
    if (hitSelected && event->button() == Qt::LeftButton && hit.isValid() &&
        selectionModel()->isSelected(hit)) {
        emit clicked();
    }
}

QItemSelectionModel::SelectionFlags FileList::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    // Ctrl+click or Ctrl+Space would otherwise leave the user with nothing selected.
    QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect)) {
        command = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return command;
}

}  // namespace zubrik
