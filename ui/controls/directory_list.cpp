#include "ui/controls/directory_list.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

#include "core/path_join.h"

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
        return QDir::toNativeSeparators(folder);
    }
    return folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

DirectoryList::DirectoryList(Platform& platform, QWidget* parent)
    : QListWidget(parent), platform_(platform) {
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
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    FolderListing listing = platform_.listFolder(folder);
    if (listing.error != ErrorNumber::Success) {
        return false;
    }
    std::sort(listing.folders.begin(), listing.folders.end(),
              [](const QString& a, const QString& b) {
                  const int folded = a.compare(b, Qt::CaseInsensitive);
                  return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
              });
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
    const std::string base = folder.toStdString();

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
        auto* item = new QListWidgetItem(closedIcon, name, this);
        item->setData(kFolderRole, QString::fromStdString(joinPath(base, name.toStdString())));
        item->setData(kDepthRole, subDepth);
    }
    setCurrentItem(open);
    setUpdatesEnabled(true);
    scrollToItem(open);
}

}  // namespace zubrik
