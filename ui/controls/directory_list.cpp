// SPDX-License-Identifier: MIT
#include "ui/controls/directory_list.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>
#include <vector>

namespace zubrik {

namespace {

constexpr int kFolderRole = Qt::UserRole;
constexpr int kFollowDelayMs = 100;
constexpr int kDepthRole = Qt::UserRole + 1;

// Shifts each line right by its depth, so the chain of folders reads as a tree.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indent(index);
        // No line is wider than the list: a long name ends in an ellipsis, whichever line the
        // view takes its lines' size from.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(parent())) {
            size.setWidth(std::min(size.width(), view->viewport()->width()));
        }
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->rect.setLeft(option->rect.left() + indent(index));
    }

private:
    static int indent(const QModelIndex& index) {
        constexpr int kStep = 12;
        return kStep * index.data(kDepthRole).toInt();
    }
};

// The folder, cleaned and absolute, and its ancestors, root first.
std::vector<FileName> chainOf(const FileName& folder) {
    std::vector<FileName> chain{folder};
    while (!chain.front().isRoot() && chain.front().isAbsolute()) {
        chain.insert(chain.begin(), chain.front().folder());
    }
    return chain;
}

QString lineText(const FileName& folder) {
    if (folder.isRoot()) {
        return QDir::toNativeSeparators(folder.shown());
    }
    return folder.lastPart().shown();
}

}  // namespace

DirectoryList::DirectoryList(FolderSource& folders, QWidget* parent)
    : QListWidget(parent), folders_(folders) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new IndentDelegate(this));
    // Double-click rather than itemActivated: styles that activate on a single click would
    // otherwise open a folder as soon as the user points at it.
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryList::openLine);
    followTimer_.setSingleShot(true);
    followTimer_.setInterval(kFollowDelayMs);
    connect(&followTimer_, &QTimer::timeout, this, [this] { reread(Listing::InBackground); });
}

FileName DirectoryList::path() const { return path_; }

FileName DirectoryList::absolute(const FileName& path) {
    // Joined by hand rather than through QDir::current(), which would lose a current folder's
    // bytes that are not UTF-8.
    return (path.isAbsolute() ? path : currentFolder().joined(path)).cleaned();
}

bool DirectoryList::setPath(const FileName& path) {
    if (path.isEmpty()) {
        return false;
    }
    const FileName folder = absolute(path);
    // The watch before the reading, so that no change after it goes untold.
    std::unique_ptr<FolderWatch> watch = watchOf(folder);
    if (watch) watch->starter()();
    std::vector<FileName> subfolders;
    if (!listSubfolders(folders_, folder, subfolders)) {
        return false;
    }
    // What the worker still reads is older than this.
    ++ticket_;
    const bool wasListing = std::exchange(awaited_, Awaited::Nothing) != Awaited::Nothing;
    showOpened(folder, subfolders, std::move(watch));
    tellListingDone(wasListing);
    return true;
}

quint64 DirectoryList::open(const std::vector<FileName>& folders) {
    std::vector<FileName> tried;
    for (const FileName& folder : folders) {
        if (!folder.isEmpty()) tried.push_back(absolute(folder));
    }
    followTimer_.stop();
    const quint64 ticket = ++ticket_;
    awaited_ = Awaited::Open;
    // Each folder tried gets its watch here, set on the worker before it is read: setting one
    // on a slow volume takes as long as a reading.
    openWatches_.clear();
    std::vector<std::function<void()>> starters;
    for (const FileName& folder : tried) {
        openWatches_.push_back(watchOf(folder));
        starters.push_back(openWatches_.back() ? openWatches_.back()->starter()
                                               : std::function<void()>([] {}));
    }
    // Even with nothing to try the answer comes queued, as every other answer does.
    worker_.run<Handed>(
        [ticket, &source = folders_, tried = std::move(tried),
         starters = std::move(starters)](const CancelToken&) {
            Handed handed{ticket, false, {}, 0, {}};
            for (std::size_t i = 0; i < tried.size(); ++i) {
                starters[i]();
                if (listSubfolders(source, tried[i], handed.subfolders)) {
                    handed.listed = true;
                    handed.folder = tried[i];
                    handed.tried = i;
                    break;
                }
            }
            return handed;
        },
        [this](const Handed& handed) { takeListing(handed); });
    return ticket;
}

void DirectoryList::showOpened(const FileName& folder, const std::vector<FileName>& subfolders,
                               std::unique_ptr<FolderWatch> watch) {
    fill(folder, subfolders);
    const bool moved = folder != path_;
    path_ = folder;
    if (moved) {
        followTimer_.stop();
        watch_ = std::move(watch);
        startWatch_ = watch_ ? watch_->starter() : std::function<void()>([] {});
        emit changed();
    }
}

bool DirectoryList::listSubfolders(FolderSource& folders, const FileName& folder,
                                   std::vector<FileName>& subfolders) {
    FolderListing listing = folders.listFolder(folder);
    if (listing.error != ErrorNumber::Success) {
        return false;
    }
    // Sorted as shown; two names whose bytes differ can read alike, so the name decides last.
    std::vector<std::pair<QString, FileName>> shown;
    shown.reserve(listing.folders.size());
    for (const FileName& name : listing.folders) {
        shown.emplace_back(name.shown(), name);
    }
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        const int folded = a.first.compare(b.first, Qt::CaseInsensitive);
        if (folded != 0) {
            return folded < 0;
        }
        const int exact = a.first.compare(b.first, Qt::CaseSensitive);
        return exact != 0 ? exact < 0 : a.second < b.second;
    });
    subfolders.clear();
    for (const auto& [text, name] : shown) {
        subfolders.push_back(name);
    }
    return true;
}

std::unique_ptr<FolderWatch> DirectoryList::watchOf(const FileName& folder) {
    return folders_.watchFolder(folder, [this] {
        if (!followTimer_.isActive()) followTimer_.start();
    });
}

void DirectoryList::reread(Listing how) {
    followTimer_.stop();
    if (path_.isEmpty() || awaited_ == Awaited::Open) return;
    const quint64 ticket = ++ticket_;
    if (how == Listing::Wait) {
        const bool wasListing = std::exchange(awaited_, Awaited::Nothing) != Awaited::Nothing;
        std::vector<FileName> subfolders;
        // An open folder that has gone keeps its lines: opening it says so when it is tried.
        startWatch_();
        if (listSubfolders(folders_, path_, subfolders)) showFollowed(subfolders);
        tellListingDone(wasListing);
        return;
    }
    awaited_ = Awaited::Follow;
    worker_.run<Handed>(
        [ticket, &folders = folders_, folder = path_,
         startWatch = startWatch_](const CancelToken&) {
            startWatch();
            Handed handed{ticket, false, {}, 0, {}};
            handed.listed = listSubfolders(folders, folder, handed.subfolders);
            return handed;
        },
        [this](const Handed& handed) { takeListing(handed); });
}

void DirectoryList::tellListingDone(bool wasListing) {
    // A handler of the signals before may have asked for another reading.
    if (wasListing && !isListing()) emit listingDone();
}

void DirectoryList::takeListing(const Handed& handed) {
    // Older than a reading asked for since.
    if (handed.ticket != ticket_) return;
    const Awaited what = std::exchange(awaited_, Awaited::Nothing);
    if (what == Awaited::Follow) {
        if (handed.listed) showFollowed(handed.subfolders);
    } else if (!handed.listed) {
        openWatches_.clear();
        emit openFailed(handed.ticket);
    } else {
        std::unique_ptr<FolderWatch> watch = std::move(openWatches_[handed.tried]);
        openWatches_.clear();
        showOpened(handed.folder, handed.subfolders, std::move(watch));
        emit opened(handed.ticket);
    }
    tellListingDone(what != Awaited::Nothing);
}

void DirectoryList::showFollowed(const std::vector<FileName>& subfolders) {
    const QListWidgetItem* current = currentItem();
    const QByteArray onFolder =
        current != nullptr ? current->data(kFolderRole).toByteArray() : QByteArray();
    fill(path_, subfolders);
    for (int row = 0; row < count(); ++row) {
        if (item(row)->data(kFolderRole).toByteArray() == onFolder) {
            setCurrentRow(row);
            break;
        }
    }
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openLine(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryList::openLine(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    // Opening refills the list and deletes the item, so its folder is copied out first.
    const FileName folder = FileName::fromBytes(item->data(kFolderRole).toByteArray());
    open(folder);
}

void DirectoryList::fill(const FileName& folder, const std::vector<FileName>& subfolders) {
    const std::vector<FileName> chain = chainOf(folder);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);

    setUpdatesEnabled(false);
    clear();
    QListWidgetItem* open = nullptr;
    for (std::size_t depth = 0; depth < chain.size(); ++depth) {
        open = new QListWidgetItem(openIcon, lineText(chain[depth]), this);
        open->setData(kFolderRole, chain[depth].bytes());
        open->setData(kDepthRole, static_cast<int>(depth));
    }
    const int subDepth = static_cast<int>(chain.size());
    for (const FileName& name : subfolders) {
        auto* item = new QListWidgetItem(closedIcon, name.shown(), this);
        item->setData(kFolderRole, folder.joined(name).bytes());
        item->setData(kDepthRole, subDepth);
    }
    setCurrentItem(open);
    setUpdatesEnabled(true);
    scrollToItem(open);
}

}  // namespace zubrik
