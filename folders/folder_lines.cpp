// SPDX-License-Identifier: MIT
#include "folders/folder_lines.h"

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

std::string_view bytesOf(const FileName& name) {
    const QByteArray& bytes = name.bytes();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

// Name order: case ignored, then by case so that the order is total, then by the name itself,
// since two names whose bytes differ can read alike. The folded keys are made once per line,
// as a large folder is sorted on every transfer.
bool FolderLines::lineLess(const Line& a, const Line& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.text != b.text) return a.text < b.text;
    return a.name < b.name;
}

FolderLines::FolderLines(FolderSource& folders, QObject* parent)
    : QAbstractListModel(parent), folders_(folders), pattern_(QStringLiteral("*.gif;*.jpg;*.bmp")) {
    followTimer_.setSingleShot(true);
    // Long enough to take a burst of changes in one reading, short enough to look immediate.
    followTimer_.setInterval(100);
    connect(&followTimer_, &QTimer::timeout, this, &FolderLines::followFolder);
}

int FolderLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant FolderLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const Line& line = lines_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return line.text;
    if (role == SlotsRole) {
        const auto found = slots_.constFind(line.name);
        return found == slots_.constEnd() ? QVariant() : QVariant::fromValue(*found);
    }
    return {};
}

Qt::ItemFlags FolderLines::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void FolderLines::setNamesFeed(FolderNamesFeed* feed) {
    feed_ = feed;
    if (feed_ != nullptr) feed_->setFollowed(path_);
}

void FolderLines::setPath(const FileName& path, Listing how) {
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

FolderLines::Line FolderLines::lineFor(const FileName& name) {
    QString text = name.shown();
    QString key = sortKey(text);
    return Line{name, std::move(text), std::move(key)};
}

std::vector<FolderLines::Line> FolderLines::listLines(FolderSource& folders, const FileName& path,
                                                      const NamePattern& pattern, bool rawFiles,
                                                      FolderNames* names) {
    std::vector<Line> lines;
    if (path.isEmpty()) return lines;
    // By name first: on a volume that does not say an entry's kind, only a name the pattern
    // takes is asked about, not every file and folder of a camera's card.
    const FileNameFilter wanted = [&pattern, rawFiles](const FileName& name) {
        return pattern.matches(name) || (rawFiles && hasRawExtension(bytesOf(name)));
    };
    const FolderListing listing = names == nullptr
                                      ? folders.listFiles(path, wanted)
                                      : folders.listFilesAndNames(path, wanted, names->names);
    if (names != nullptr) names->error = listing.error;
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

void FolderLines::showLines(std::vector<Line> lines) {
    // A transfer adds or removes a line or two; rebuilding a thousand lines for that would
    // cost more than the rest of the click.
    if (!applyChanges(lines)) {
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
    }
}

std::vector<FolderLines::Line> FolderLines::listHere() {
    // Lines read now stand for the folder as it is: whatever the worker still reads is older.
    ++ticket_;
    awaited_ = Awaited::Nothing;
    startWatch_();
    std::optional<FolderNames> names;
    if (feedsNames()) names.emplace();
    std::vector<Line> lines =
        listLines(folders_, path_, pattern_, rawFiles_, names ? &*names : nullptr);
    baseListed(lines);
    if (names) feed_->tell(path_, *names);
    return lines;
}

void FolderLines::readFolder() {
    const bool wasListing = isListing();
    showFolderLines(listHere());
    tellListingDone(wasListing);
}

void FolderLines::tellListingDone(bool wasListing) {
    // A handler of the signals before may have asked for another reading.
    if (wasListing && !isListing()) emit listingDone();
}

void FolderLines::showFolderLines(std::vector<Line> lines) {
    showLines(std::move(lines));
    emit folderShown();
}

void FolderLines::insertLine(std::size_t row, Line line) {
    const int at = static_cast<int>(row);
    beginInsertRows({}, at, at);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(row), std::move(line));
    endInsertRows();
}

void FolderLines::removeLine(std::size_t row) {
    const int at = static_cast<int>(row);
    beginRemoveRows({}, at, at);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(row));
    endRemoveRows();
}

bool FolderLines::takesAdded(const Line& line, std::vector<FileName>* displaced) const {
    const bool picture = pattern_.matches(line.name, line.text);
    if (!rawFiles_) return picture;
    const std::string_view name = bytesOf(line.name);
    const bool raw = !picture && hasRawExtension(name);
    const bool jpeg = picture && hasJpegExtension(name);
    if (!raw && !jpeg) return picture;
    for (const Line& shown : lines_) {
        const std::string_view other = bytesOf(shown.name);
        if (!sameShot(name, other)) continue;
        const bool otherPicture = pattern_.matches(shown.name, shown.text);
        // A JPEG of its shot stands for it already.
        if (raw && otherPicture && hasJpegExtension(other)) return false;
        if (jpeg && !otherPicture && hasRawExtension(other) && displaced != nullptr) {
            displaced->push_back(shown.name);
        }
    }
    return picture || raw;
}

std::vector<FileName> FolderLines::displacedBy(const FileName& name) const {
    std::vector<FileName> displaced;
    takesAdded(lineFor(name), &displaced);
    return displaced;
}

void FolderLines::addName(const FileName& name) {
    Line line = lineFor(name);
    std::vector<FileName> displaced;
    if (!takesAdded(line, &displaced)) return;
    for (const FileName& rawLine : displaced) removeName(rawLine);
    const std::size_t row = placeOf(line);
    if (row < lines_.size() && lines_[row].name == name) return;
    noteOwnChange(line, false);
    insertLine(row, std::move(line));
}

void FolderLines::removeName(const FileName& name) {
    const int row = lineOf(name);
    if (row < 0) return;
    noteOwnChange(lines_[static_cast<std::size_t>(row)], true);
    removeLine(static_cast<std::size_t>(row));
}

void FolderLines::setSlots(const FileName& name, const QList<int>& slotNumbers) {
    if (slotNumbers.isEmpty()) {
        slots_.remove(name);
    } else {
        slots_.insert(name, slotNumbers);
    }
    const int row = lineOf(name);
    if (row >= 0) emit marksChanged(index(row));
}

bool FolderLines::applyChanges(const std::vector<Line>& lines) {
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
        if (j == lines.size() || (line < lines_.size() && lineLess(lines_[line], lines[j]))) {
            removeLine(line);
        } else if (line == lines_.size() || lineLess(lines[j], lines_[line])) {
            insertLine(line, lines[j]);
            ++line;
            ++j;
        } else {
            ++line;
            ++j;
        }
    }
    return true;
}

void FolderLines::setRawFilesListed(bool on) {
    if (on == rawFiles_) return;
    rawFiles_ = on;
    if (!path_.isEmpty()) reread(Listing::InBackground);
}

void FolderLines::setPattern(const QString& pattern) {
    pattern_ = NamePattern(pattern);
    if (!path_.isEmpty()) {
        readFolder();
    }
}

FileName FolderLines::fileNameAt(int line) const {
    return line < 0 || line >= count() ? FileName() : lines_[static_cast<std::size_t>(line)].name;
}

int FolderLines::lineOf(const FileName& name) const {
    if (name.isEmpty()) return -1;
    const Line line = lineFor(name);
    return shows(line) ? static_cast<int>(placeOf(line)) : -1;
}

std::size_t FolderLines::placeOf(const Line& line) const {
    return static_cast<std::size_t>(std::lower_bound(lines_.begin(), lines_.end(), line, lineLess) -
                                    lines_.begin());
}

bool FolderLines::shows(const Line& line) const {
    const std::size_t place = placeOf(line);
    return place < lines_.size() && lines_[place].name == line.name;
}

void FolderLines::refresh() { readFolder(); }

}  // namespace zubrik
