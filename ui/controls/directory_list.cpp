#include "ui/controls/directory_list.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/file_names.h"
#include "ui/paths.h"

namespace zubrik {

namespace {

constexpr int kFolderRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;

// Shifts each line right by its depth, so the chain of folders reads as a tree.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indent(index);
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

// The parent of a cleaned, absolute path that is not a root: "/a/b" -> "/a", "/a" -> "/",
// "C:/a" -> "C:/".
QString parentOf(const QString& folder) {
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    const QString parent = folder.left(slash);
    return parent.isEmpty() || parent.endsWith(QLatin1Char(':')) ? parent + QLatin1Char('/')
                                                                 : parent;
}

// The folder and its ancestors, root first.
QStringList chainOf(const QString& folder) {
    QStringList chain{folder};
    while (!QDir(chain.first()).isRoot() && chain.first().contains(QLatin1Char('/'))) {
        chain.prepend(parentOf(chain.first()));
    }
    return chain;
}

QString lineText(const QString& folder) {
    if (QDir(folder).isRoot()) {
        return QDir::toNativeSeparators(shownName(folder));
    }
    return shownName(folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1));
}

}  // namespace

DirectoryList::DirectoryList(FolderSource& folders, QWidget* parent)
    : QListWidget(parent), folders_(folders) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new IndentDelegate(this));
    // Double-click rather than itemActivated: styles that activate on a single click would
    // otherwise open a folder as soon as the user points at it.
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryList::openLine);
}

QString DirectoryList::path() const { return path_; }

bool DirectoryList::setPath(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // Joined by hand rather than through QDir::current(), which would lose a current folder's
    // bytes that are not UTF-8.
    const QString folder =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : joinPath(currentFolder(), path));
    FolderListing listing = folders_.listFolder(folder);
    if (listing.error != ErrorNumber::Success) {
        return false;
    }
    // Sorted as shown; two names whose bytes differ can read alike, so the name decides last.
    std::vector<std::pair<QString, QString>> shown;
    shown.reserve(static_cast<std::size_t>(listing.folders.size()));
    for (const QString& name : listing.folders) {
        shown.emplace_back(shownName(name), name);
    }
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        const int folded = a.first.compare(b.first, Qt::CaseInsensitive);
        if (folded != 0) {
            return folded < 0;
        }
        const int exact = a.first.compare(b.first, Qt::CaseSensitive);
        return exact != 0 ? exact < 0 : a.second < b.second;
    });
    listing.folders.clear();
    for (const auto& [text, name] : shown) {
        listing.folders.append(name);
    }
    fill(folder, listing.folders);

    const bool moved = folder != path_;
    path_ = folder;
    if (moved) {
        emit changed();
    }
    return true;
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
    const QString folder = item->data(kFolderRole).toString();
    setPath(folder);
}

void DirectoryList::fill(const QString& folder, const QStringList& subfolders) {
    const QStringList chain = chainOf(folder);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);

    setUpdatesEnabled(false);
    clear();
    QListWidgetItem* open = nullptr;
    for (qsizetype depth = 0; depth < chain.size(); ++depth) {
        open = new QListWidgetItem(openIcon, lineText(chain[depth]), this);
        open->setData(kFolderRole, chain[depth]);
        open->setData(kDepthRole, static_cast<int>(depth));
    }
    const int subDepth = static_cast<int>(chain.size());
    for (const QString& name : subfolders) {
        auto* item = new QListWidgetItem(closedIcon, shownName(name), this);
        item->setData(kFolderRole, joinPath(folder, name));
        item->setData(kDepthRole, subDepth);
    }
    setCurrentItem(open);
    setUpdatesEnabled(true);
    scrollToItem(open);
}

}  // namespace zubrik
