// SPDX-License-Identifier: MIT
// A folder dragged from a file manager onto a slot (its frame, its select button or either of
// its boxes) becomes the slot's folder, as OK in the folder dialog makes it. Anything else is
// refused with the reason on the status line, and the slot keeps what it had.
#include <QByteArray>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>

#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include "ui/controls/elided_label.h"

#include <functional>
#include <initializer_list>
#include <optional>

#include "ui/main/form1.h"

namespace zubrik {

namespace {

enum class FolderDrop {
    Taken,
    SeveralItems,  // more than one file or folder
    NotLocal,      // a URL of another machine or another scheme
    NotAFolder,    // a file (or a link to nothing)
    NotThere,
    CannotOpen,  // a folder that cannot be listed: the dialog's OK would not take it either
    OnlyMoved,   // the source offers neither a link nor a copy; a move would lose the folder
};

struct DropJudgement {
    FolderDrop result = FolderDrop::NotAFolder;
    FileName folder;  // for Taken
};

// The path of a file: URL as the bytes it was encoded from. A file manager percent-encodes a
// name that is not UTF-8 byte by byte, and toLocalFile() would turn those bytes into U+FFFD.
std::optional<FileName> localPath(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.startsWith('/')) return std::nullopt;
    return FileName::fromBytes(bytes).cleaned();
}

DropJudgement judge(FileSystem& files, const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() > 1) return {FolderDrop::SeveralItems, {}};
    if (urls.isEmpty()) return {FolderDrop::NotAFolder, {}};
    const std::optional<FileName> path = localPath(urls.first());
    if (!path) return {FolderDrop::NotLocal, {}};
    const ErrorNumber listed = files.listFolder(*path).error;
    if (listed == ErrorNumber::Success) return {FolderDrop::Taken, *path};
    if (!files.exists(*path)) return {FolderDrop::NotThere, {}};
    // Opening a file as a folder fails as a path that is not there; the file itself is.
    if (listed == ErrorNumber::PathNotFound) return {FolderDrop::NotAFolder, {}};
    return {FolderDrop::CannotOpen, {}};
}

QString refusalText(FolderDrop result) {
    switch (result) {
        case FolderDrop::SeveralItems:
            return QStringLiteral("フォルダは一つずつドロップしてください");
        case FolderDrop::NotLocal:
            return QStringLiteral("このコンピュータ上のフォルダではないため、指定できません");
        case FolderDrop::NotAFolder:
            return QStringLiteral("ファイルは指定できません。フォルダをドロップしてください");
        case FolderDrop::NotThere:
            return QStringLiteral("このフォルダはありません");
        case FolderDrop::CannotOpen:
            return QStringLiteral("このフォルダは開けません");
        case FolderDrop::OnlyMoved:
            return QStringLiteral("移動のドラッグではフォルダを指定できません");
        case FolderDrop::Taken:
            break;
    }
    return {};
}

// The action a drop is taken with: never a move, which would tell the file manager to delete
// the folder.
std::optional<Qt::DropAction> harmlessAction(Qt::DropActions offered) {
    if (offered & Qt::LinkAction) return Qt::LinkAction;
    if (offered & Qt::CopyAction) return Qt::CopyAction;
    return std::nullopt;
}

// Hands drags of URLs over one slot's controls to the window; the controls' own drop handling
// (a text drop into a box) never runs.
class SlotDropFilter : public QObject {
public:
    SlotDropFilter(std::function<void(QDropEvent&)> drop, QObject* parent)
        : QObject(parent), drop_(std::move(drop)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                // Any URL is let through, so that the drop can say why it is refused.
                if (drag->mimeData()->hasUrls()) {
                    drag->setDropAction(
                        harmlessAction(drag->possibleActions()).value_or(Qt::IgnoreAction));
                    drag->accept();
                } else {
                    drag->ignore();
                }
                return true;
            }
            case QEvent::DragLeave:
                return true;
            case QEvent::Drop:
                drop_(*static_cast<QDropEvent*>(event));
                return true;
            default:
                return false;
        }
    }

private:
    std::function<void(QDropEvent&)> drop_;
};

}  // namespace

void Form1::acceptFolderDrops() {
    for (int i = 0; i < kSlotCount; ++i) {
        auto* filter = new SlotDropFilter(
            [this, i](QDropEvent& event) {
                DropJudgement judged = judge(files_, *event.mimeData());
                const std::optional<Qt::DropAction> action =
                    harmlessAction(event.possibleActions());
                if (judged.result == FolderDrop::Taken && !action) {
                    judged.result = FolderDrop::OnlyMoved;
                }
                if (judged.result != FolderDrop::Taken) {
                    event.setDropAction(Qt::IgnoreAction);
                    event.ignore();
                    statusLine->setTexts(refusalText(judged.result), QString());
                    return;
                }
                event.setDropAction(*action);
                event.accept();
                session_.destinations().setFolder(i, judged.folder);
                statusLine->setTexts(QStringLiteral("「%1」を%2にしました")
                                         .arg(FolderName[i]->text(), Frame1[i]->title()),
                                     judged.folder.shown());
            },
            this);
        for (QWidget* target :
             std::initializer_list<QWidget*>{Frame1[i], SendCmd[i], FolderName[i], SendFname[i]}) {
            target->setAcceptDrops(true);
            target->installEventFilter(filter);
        }
    }
}

}  // namespace zubrik
