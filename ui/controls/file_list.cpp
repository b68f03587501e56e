// SPDX-License-Identifier: MIT
#include "ui/controls/file_list.h"
#include "ui/controls/sorted_marks.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/raw_file_name.h"
#include "core/shot_names.h"

namespace zubrik {

namespace {

// Folds one UTF-16 unit; ASCII, nearly every name's bulk, skips the Unicode table.
char16_t folded(char16_t unit) {
    if (unit < 128) {
        return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
    }
    return QChar::toCaseFolded(unit);
}

// The text with each UTF-16 unit folded: letters outside the BMP keep their case.
QString sortKey(const QString& text) {
    QString key(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) key[i] = QChar(folded(text.at(i).unicode()));
    return key;
}

// Long enough to take a burst of changes in one reading, short enough to look immediate.
constexpr int kFollowDelayMs = 100;

}  // namespace

// Name order: case ignored, then by case so that the order is total, then by the name itself,
// since two names whose bytes differ can read alike. The folded keys are made once per line,
// as a large folder is sorted on every transfer.
bool FileList::lineLess(const Line& a, const Line& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.text != b.text) return a.text < b.text;
    return a.name < b.name;
}

FileList::FileList(FolderSource& folders, QWidget* parent)
    : QListWidget(parent), folders_(folders) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Uniform sizes spare the view from measuring every line of a large folder.
    setUniformItemSizes(true);
    marks_ = new SortedMarks(this);
    marks_->nameAt = [this](int row) { return fileNameAt(row); };
    setItemDelegate(marks_);
    setPattern(QStringLiteral("*.gif;*.jpg;*.bmp"));
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!changingByCode_) {
            emit clicked();
        }
    });
    followTimer_.setSingleShot(true);
    followTimer_.setInterval(kFollowDelayMs);
    connect(&followTimer_, &QTimer::timeout, this, &FileList::followFolder);
    layoutTimer_.setSingleShot(true);
    layoutTimer_.setInterval(0);
    connect(&layoutTimer_, &QTimer::timeout, this, [this] {
        scheduleDelayedItemsLayout();
        executeDelayedItemsLayout();
    });
}

void FileList::setPath(const FileName& path, Listing how) {
    const FileName cleaned = path.cleaned();
    // The folder that is listed already is not read again: after a transfer the list has
    // just been refreshed, and a large folder would otherwise be read twice per click.
    if (cleaned == path_ && !path_.isEmpty()) {
        return;
    }
    path_ = cleaned;
    watchFolder();
    if (how == Listing::Wait || path_.isEmpty()) {
        readFolder();
        return;
    }
    // The old folder's lines are not this one's, so none is shown in the meantime.
    showFolderLines({});
    listInBackground(Awaited::Folder);
}

FileList::Line FileList::lineFor(const FileName& name) {
    QString text = name.shown();
    QString key = sortKey(text);
    return Line{name, std::move(text), std::move(key)};
}

namespace {

std::string_view bytesOf(const FileName& name) {
    const QByteArray& bytes = name.bytes();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

std::vector<FileList::Line> FileList::listLines(FolderSource& folders, const FileName& path,
                                                const NamePattern& pattern, bool rawFiles) {
    std::vector<Line> lines;
    if (path.isEmpty()) return lines;
    // By name first: on a volume that does not say an entry's kind, only a name the pattern
    // takes is asked about, not every file and folder of a camera's card.
    const FolderListing listing =
        folders.listFiles(path, [&pattern, rawFiles](const FileName& name) {
            return pattern.matches(name) || (rawFiles && hasRawExtension(bytesOf(name)));
        });
    if (listing.error != ErrorNumber::Success) return lines;
    std::vector<bool> taken;
    if (rawFiles) {
        std::vector<FolderFile> found;
        found.reserve(listing.files.size());
        for (const FileName& name : listing.files) {
            found.push_back(FolderFile{bytesOf(name), pattern.matches(name)});
        }
        taken = fileListLines(found, true);
    }
    // Room for files that come later, so that a few more do not move every line.
    lines.reserve(listing.files.size() + listing.files.size() / 16 + 16);
    for (std::size_t i = 0; i < listing.files.size(); ++i) {
        if (rawFiles && !taken[i]) continue;
        lines.push_back(lineFor(listing.files[i]));
    }
    std::sort(lines.begin(), lines.end(), lineLess);
    return lines;
}

void FileList::showLines(std::vector<Line> lines) {
    const bool wasChanging = std::exchange(changingByCode_, true);
    // A transfer adds or removes a line or two; rebuilding a thousand lines for that would
    // cost more than the rest of the click.
    if (!applyChanges(lines)) {
        setUpdatesEnabled(false);
        clear();
        for (const Line& line : lines) {
            addItem(newItem(line));
        }
        lines_ = std::move(lines);
        setUpdatesEnabled(true);
    }
    changingByCode_ = wasChanging;
}

std::vector<FileList::Line> FileList::listHere() {
    // Lines read now stand for the folder as it is: whatever the worker still reads is older.
    ++ticket_;
    awaited_ = Awaited::Nothing;
    startWatch_();
    std::vector<Line> lines = listLines(folders_, path_, pattern_, rawFiles_);
    baseListed(lines);
    return lines;
}

void FileList::readFolder() {
    const bool wasListing = isListing();
    showFolderLines(listHere());
    tellListingDone(wasListing);
}

void FileList::tellListingDone(bool wasListing) {
    // A handler of the signals before may have asked for another reading.
    if (wasListing && !isListing()) emit listingDone();
}

void FileList::showFolderLines(std::vector<Line> lines) {
    showLines(std::move(lines));
    const bool wasChanging = std::exchange(changingByCode_, true);
    setCurrentRow(-1);
    clearSelection();
    changingByCode_ = wasChanging;
}

bool FileList::takesAdded(const Line& line) {
    const bool picture = pattern_.matches(line.name, line.text);
    if (!rawFiles_) return picture;
    const std::string_view name = bytesOf(line.name);
    const bool raw = !picture && hasRawExtension(name);
    const bool jpeg = picture && hasJpegExtension(name);
    if (!raw && !jpeg) return picture;
    std::vector<FileName> rawLines;
    for (const Line& shown : lines_) {
        const std::string_view other = bytesOf(shown.name);
        if (!sameShot(name, other)) continue;
        const bool otherPicture = pattern_.matches(shown.name, shown.text);
        // A JPEG of its shot stands for it already.
        if (raw && otherPicture && hasJpegExtension(other)) return false;
        if (jpeg && !otherPicture && hasRawExtension(other)) rawLines.push_back(shown.name);
    }
    for (const FileName& rawLine : rawLines) removeName(rawLine);
    return picture || raw;
}

void FileList::addName(const FileName& name) {
    Line line = lineFor(name);
    if (!takesAdded(line)) return;
    const auto place = std::lower_bound(lines_.begin(), lines_.end(), line, lineLess);
    if (place != lines_.end() && place->name == name) return;
    const int row = static_cast<int>(place - lines_.begin());
    const bool wasChanging = std::exchange(changingByCode_, true);
    // The selection model moves the selected line down with the lines below the new one.
    noteOwnChange(line, false);
    lines_.insert(place, std::move(line));
    insertItem(row, newItem(lines_[static_cast<std::size_t>(row)]));
    changingByCode_ = wasChanging;
}

void FileList::removeName(const FileName& name) {
    const int row = lineOf(name);
    if (row < 0) return;
    const bool wasSelected = selected(row);
    const bool wasChanging = std::exchange(changingByCode_, true);
    delete takeItem(row);
    noteOwnChange(lines_[static_cast<std::size_t>(row)], true);
    lines_.erase(lines_.begin() + row);
    changingByCode_ = wasChanging;
    // As when it goes from outside: the line now in its place, rather than whatever the view
    // would pick.
    if (wasSelected) {
        setSelected(std::min(row, count() - 1), true);
    }
}

void FileList::setSentTo(const FileName& name, const QList<int>& slotNumbers) {
    marks_->setSlots(name, slotNumbers);
    viewport()->update();
}

QString FileList::sentMark(const FileName& name) const { return marks_->markOf(name); }

QListWidgetItem* FileList::newItem(const Line& line) { return new QListWidgetItem(line.text); }

bool FileList::applyChanges(const std::vector<Line>& lines) {
    constexpr int kMostChanges = 16;
    // Both lists are sorted the same way, so one merge finds what came and what went.
    const auto countChanges = [&] {
        int changes = 0;
        std::size_t i = 0;
        std::size_t j = 0;
        while ((i < lines_.size() || j < lines.size()) && changes <= kMostChanges) {
            if (j == lines.size() || (i < lines_.size() && lineLess(lines_[i], lines[j]))) {
                ++i;
            } else if (i == lines_.size() || lineLess(lines[j], lines_[i])) {
                ++j;
            } else {
                ++i;
                ++j;
                continue;
            }
            ++changes;
        }
        return changes;
    };
    if (countChanges() > kMostChanges) {
        return false;
    }
    std::size_t line = 0;
    std::size_t j = 0;
    while (line < lines_.size() || j < lines.size()) {
        const int row = static_cast<int>(line);
        if (j == lines.size() || (line < lines_.size() && lineLess(lines_[line], lines[j]))) {
            delete takeItem(row);
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
        } else if (line == lines_.size() || lineLess(lines[j], lines_[line])) {
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(line), lines[j]);
            insertItem(row, newItem(lines_[line]));
            ++line;
            ++j;
        } else {
            ++line;
            ++j;
        }
    }
    return true;
}

void FileList::setRawFilesListed(bool on) {
    if (on == rawFiles_) return;
    rawFiles_ = on;
    if (!path_.isEmpty()) reread(Listing::InBackground);
}

void FileList::setPattern(const QString& pattern) {
    pattern_ = NamePattern(pattern);
    if (!path_.isEmpty()) {
        readFolder();
    }
}

FileName FileList::fileName() const { return fileNameAt(listIndex()); }

FileName FileList::fileNameAt(int line) const {
    return line < 0 || line >= count() ? FileName() : lines_[static_cast<std::size_t>(line)].name;
}

int FileList::listIndex() const {
    const QModelIndexList lines = selectionModel()->selectedIndexes();
    return lines.isEmpty() ? -1 : lines.first().row();
}

int FileList::listCount() const { return count(); }

int FileList::lineOf(const FileName& name) const {
    if (name.isEmpty()) return -1;
    const Line line = lineFor(name);
    return shows(line) ? static_cast<int>(placeOf(line)) : -1;
}

std::size_t FileList::placeOf(const Line& line) const {
    return static_cast<std::size_t>(std::lower_bound(lines_.begin(), lines_.end(), line, lineLess) -
                                    lines_.begin());
}

bool FileList::shows(const Line& line) const {
    const std::size_t place = placeOf(line);
    return place < lines_.size() && lines_[place].name == line.name;
}

bool FileList::selected(int line) const {
    const QListWidgetItem* found = item(line);
    return found != nullptr && found->isSelected();
}

void FileList::setSelected(int line, bool on) {
    QListWidgetItem* found = item(line);
    if (found == nullptr) {
        return;
    }
    const bool wasChanging = std::exchange(changingByCode_, true);
    setCurrentItem(found, on ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Deselect);
    changingByCode_ = wasChanging;
    scrollToItem(found);
}

void FileList::refresh() { readFolder(); }

void FileList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool nothingSelected =
        listIndex() < 0 && count() > 0 && event->modifiers() == Qt::NoModifier;
    // With nothing selected, the first Down or Up selects the line with the focus frame (the
    // first line, once the list has been tabbed into) rather than the one past it, so that a
    // walk from the keyboard misses no picture.
    if (nothingSelected && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        setCurrentRow(currentRow() >= 0 ? currentRow() : 0, QItemSelectionModel::ClearAndSelect);
        scrollToItem(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
    // Home or Page Up on the line that has the frame moves nothing, so it would select nothing.
    const bool jump = key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp ||
                      key == Qt::Key_PageDown;
    if (nothingSelected && jump && listIndex() < 0 && currentRow() >= 0) {
        setCurrentRow(currentRow(), QItemSelectionModel::ClearAndSelect);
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
    QListWidget::mousePressEvent(event);
    if (hitSelected && event->button() == Qt::LeftButton && hit.isValid() &&
        selectionModel()->isSelected(hit)) {
        emit clicked();
    }
}

void FileList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // The view lays every line out again when one goes, and the selection that follows a move
    // makes it do so at once, inside the click: 7 ms at 10^5 lines. Lines of one height in
    // one column keep their places when one below or above them goes, so the view's layout
    // stays right for every line left (it holds one place too many at the end) and the new
    // layout can wait for a turn of its own. Scrolled to the end, the lines would move a line
    // down once the layout comes, so there the view lays out at once, as it would.
    const QScrollBar* scroll = verticalScrollBar();
    const bool atEnd = scroll->maximum() > 0 && scroll->value() >= scroll->maximum();
    if (start != end || atEnd || !uniformItemSizes() || viewMode() != ListMode || isWrapping() ||
        flow() != TopToBottom || gridSize().isValid()) {
        QListWidget::rowsAboutToBeRemoved(parent, start, end);
        return;
    }
    // Past QListView's own, which would throw the layout away and have it made again at once.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // A timer, not a queued call: it comes after the paint the click asked for, which would
    // otherwise lay out inside it.
    layoutTimer_.start();
}

QItemSelectionModel::SelectionFlags FileList::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    // Ctrl+click or Ctrl+Space would otherwise leave the user with nothing selected.
    QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect)) {
        command = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return command;
}

}  // namespace zubrik
