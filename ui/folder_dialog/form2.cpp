// SPDX-License-Identifier: MIT
#include "ui/folder_dialog/form2.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <utility>
#include <vector>

#include "ui/app_icon.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"

namespace zubrik {

Form2::Form2(FileSystem& files, QWidget* parent, const std::optional<FileName>& slotFolder)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      files_(files),
      slotFolder_(slotFolder) {
    buildControls();
    rooms_.add(&folderWork_);
    rooms_.addBusy(DrvList2, &DriveList::isListing, &DriveList::listingDone);
    rooms_.addBusy(dirList2, &DirectoryList::isListing, &DirectoryList::listingDone);
    Form_Load();
    connect(DrvList2, &DriveList::changed, this, &Form2::DrvList2_Change);
    // As in the main window: with no folder to stay in, the shown volume picked again opens it.
    connect(DrvList2, &DriveList::pickedAgain, this, [this] {
        dirList2->open({dirList2->path(), DrvList2->drive()});
    });
    connect(dirList2, &DirectoryList::changed, this, [this] { showFolderGone(false); });
    connect(dirList2, &DirectoryList::opened, this, &Form2::dirList2_Opened);
    connect(dirList2, &DirectoryList::openFailed, this, &Form2::dirList2_OpenFailed);
    // A double-click on the open folder itself opens it again without a change.
    connect(dirList2, &QListWidget::itemDoubleClicked, this, [this] { showFolderGone(false); });
    connect(CmdOk2, &QPushButton::clicked, this, &Form2::CmdOk2_Click);
    connect(CmdCancel2, &QPushButton::clicked, this, &Form2::CmdCancel2_Click);
    connectTypedControls();
    DrvList2->setFocus();
}

void Form2::buildControls() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("ｺﾋﾟｰ先ﾌｫﾙﾀﾞの指定"));
    setWindowIcon(appIcon());
    setModal(true);
    // The client area's place on the screen, wherever the main window is.
    setGeometry(124, 106, 312, 237);

    DrvList2 = new DriveList(files_, this, Listing::InBackground);
    DrvList2->setObjectName(QStringLiteral("DrvList2"));
    DrvList2->setGeometry(8, 8, 217, 20);
    dirList2 = new DirectoryList(files_, this);
    dirList2->setObjectName(QStringLiteral("dirList2"));
    dirList2->setGeometry(8, 32, 217, 174);
    CmdOk2 = new QPushButton(QStringLiteral("OK"), this);
    CmdOk2->setObjectName(QStringLiteral("CmdOk2"));
    CmdOk2->setGeometry(232, 8, 73, 25);
    CmdCancel2 = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel2->setObjectName(QStringLiteral("CmdCancel2"));
    CmdCancel2->setGeometry(232, 40, 73, 25);
    Comment = new QLabel(QStringLiteral("ﾀﾞﾌﾞﾙｸﾘｯｸにより開いているﾌｫﾙﾀﾞが対象となります"), this);
    Comment->setObjectName(QStringLiteral("Comment"));
    Comment->setGeometry(8, 216, 297, 17);
    GoneNote = new QLabel(QStringLiteral("このフォルダはもうありません"), this);
    GoneNote->setObjectName(QStringLiteral("GoneNote"));
    GoneNote->setGeometry(232, 132, 73, 74);
    GoneNote->setWordWrap(true);
    GoneNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette warning = GoneNote->palette();
    warning.setColor(QPalette::WindowText, QColor(0xc0, 0x00, 0x00));
    GoneNote->setPalette(warning);
    GoneNote->hide();

    // Neither button is a default or cancel button: Enter and Esc do nothing here.
    for (QPushButton* button : {CmdOk2, CmdCancel2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QWidget::setTabOrder(DrvList2, dirList2);
    QWidget::setTabOrder(dirList2, CmdOk2);
    QWidget::setTabOrder(CmdOk2, CmdCancel2);
    buildTypedControls();
}

void Form2::Form_Load() {
    // Read on the list's worker: a slot whose folder has gone opens at the nearest folder that
    // is still there, and a slot without one at the process's current folder.
    std::vector<FileName> tried;
    if (slotFolder_) tried = withParents(*slotFolder_);
    tried.push_back(currentFolder());
    DrvList2->setDrive(tried.front());
    startRequest_ = dirList2->open(tried);
}

std::vector<FileName> Form2::withParents(const FileName& path) {
    std::vector<FileName> chain{path.cleaned()};
    while (!chain.back().isRoot() && chain.back().folder() != chain.back()) {
        chain.push_back(chain.back().folder());
    }
    return chain;
}

void Form2::DrvList2_Change() {
    // A volume that cannot be opened puts the list back (dirList2_OpenFailed).
    dirList2->open(DrvList2->drive());
}

void Form2::CmdOk2_Click() {
    // Only a folder that is there now is taken. With none open, or the open one gone, the
    // slot keeps what it had and the dialog stays, showing where the user can go on from.
    if (folderGone_ || okWaiting_) return;
    if (dirList2->isOpening()) {
        // The folder the user is opening is the one OK is for: it is taken once it is read.
        okWaiting_ = true;
        okCheck_ = 0;
        return;
    }
    const FileName path = dirList2->path();
    if (path.isEmpty()) return;
    // Read again on the worker: the folder itself, or else the nearest parent that is there.
    okWaiting_ = true;
    okFolder_ = path;
    okCheck_ = dirList2->open(withParents(path));
}

void Form2::dirList2_Opened(quint64 request) {
    typedPathAnswered(request, true);
    if (request == startRequest_) DrvList2->setDrive(dirList2->path());
    if (!std::exchange(okWaiting_, false)) return;
    if (request == okCheck_ && dirList2->path() != okFolder_) {
        DrvList2->setDrive(dirList2->path());
        showFolderGone(true);
        return;
    }
    takeOpenFolder();
}

void Form2::dirList2_OpenFailed(quint64 request) {
    typedPathAnswered(request, false);
    // With nothing open the drive list still shows where the dialog tried to open.
    DrvList2->setDrive(request == startRequest_ ? currentFolder() : dirList2->path());
    if (!std::exchange(okWaiting_, false)) return;
    if (request == okCheck_) {
        showFolderGone(true);
        return;
    }
    // The folder the user was opening is not there: OK is for the open one, as it is now.
    CmdOk2_Click();
}

void Form2::takeOpenFolder() {
    chosenFolder_ = dirList2->path();
    accept();
}

void Form2::showFolderGone(bool gone) {
    folderGone_ = gone;
    GoneNote->setVisible(gone);
    if (gone) Note2->hide();
}

void Form2::CmdCancel2_Click() { reject(); }

void Form2::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace zubrik
