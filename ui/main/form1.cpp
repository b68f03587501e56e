// SPDX-License-Identifier: MIT
#include "ui/main/form1.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>

#include "ui/check_value.h"
#include "ui/controls/click_label.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/controls/file_list.h"

namespace zubrik {

Form1::Form1(FileSystem& files, PictureDecoder& pictures, UserInteraction& user, QWidget* parent)
    : QMainWindow(parent),
      user_(user),
      messages_(user, this),
      files_(files),
      pictures_(pictures),
      session_(files, &namesFeed_),
      shownPicture_(pictures),
      bursts_(pictures) {
    connect(&shownPicture_, &ShownPicture::arrived, this, &Form1::previewArrived);
    buildControls();
    buildSortingAids();
    buildSentCounts();
    gatherRooms();
    connectOptions();
    Form_Load();
    openAtCurrentFolder();
    connectFolderWatch();
    connectHandlers();
    connectSortingAids();
    acceptFolderDrops();
    connectSlotSets();
    buildLargeView();
    connectBursts();
    dirList->setFocus();
}

void Form1::gatherRooms() {
    rooms_.add(&shownPicture_);
    rooms_.add(&bursts_);
    rooms_.add(&session_);
    rooms_.add(&slotSetWork_);
    rooms_.addBusy(drvList, &DriveList::isListing, &DriveList::listingDone);
    rooms_.addBusy(dirList, &DirectoryList::isListing, &DirectoryList::listingDone);
    rooms_.addBusy(filList, &FileList::isListing, &FileList::listingDone);
}

Form1::~Form1() {
    // No decode may hand a picture to a window that is going.
    shownPicture_.stop();
}

void Form1::Form_Load() {
    state_.maxHeight = 361;
    state_.maxWidth = 273;
    state_.picLoaded = false;
    session_.setNowListIndex(0);
    setCheckValue(*Check1, 0);
    applyModeCaptions(false);
}

// The lists start at the process's current folder with nothing selected or previewed. The
// window shows at once; its folder is read on the lists' workers and shown when it comes.
void Form1::openAtCurrentFolder() {
    const FileName current = currentFolder();
    onListed_ = OnListed{dirList->open(current), current.cleaned(), {}, false};
    drvList->setDrive(current);
}

void Form1::connectOptions() {
    // Through the box, not the label: a click on the bare box switches the option but leaves
    // the captions as they were.
    connect(Check1, &QCheckBox::stateChanged, this,
            [this] { session_.setMove(checkedOn(*Check1)); });
    connect(Check2, &QCheckBox::stateChanged, this,
            [this] { session_.setOverwrite(checkedOn(*Check2)); });
}

void Form1::connectHandlers() {
    connect(M_F_End, &QAction::triggered, this, &Form1::M_F_End_Click);
    connect(cmdExit, &QPushButton::clicked, this, &Form1::cmdExit_Click);
    connect(Label1, &ClickLabel::clicked, this, &Form1::Label1_Click);
    connect(Label2, &ClickLabel::clicked, this, &Form1::Label2_Click);
    connect(drvList, &DriveList::changed, this, &Form1::DrvList_Change);
    // The shown volume picked again opens it when there is no folder to stay in: the start
    // folder could not be listed, or the open one has gone.
    connect(drvList, &DriveList::pickedAgain, this, [this] {
        dirList->open({dirList->path(), drvList->drive()});
    });
    connect(dirList, &DirectoryList::changed, this, &Form1::dirList_Change);
    connect(dirList, &DirectoryList::openFailed, this, &Form1::dirList_OpenFailed);
    connect(filList, &FileList::clicked, this, &Form1::filList_Click);
    connect(&session_.destinations(), &Destinations::changed, this, &Form1::showSlotFolder);
    for (int i = 0; i < kSlotCount; ++i) {
        connect(SendCmd[i], &QPushButton::clicked, this, [this, i] { SendCmd_Click(i); });
        connect(CopyCmd[i], &QPushButton::clicked, this, [this, i] {
            CopyCmd_Click(i);
            // The arrow keys go on walking the list after a click.
            filList->setFocus();
        });
    }
}

// Every exit is immediate: the running copy is stopped (nothing under a real name, a move's
// source kept) and the waiting ones, shown in the status bar, are dropped.
void Form1::cmdExit_Click() {
    abandonTransfers();
    user_.end();
}

void Form1::M_F_End_Click() {
    abandonTransfers();
    user_.end();
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    abandonTransfers();
    user_.end();
}

}  // namespace zubrik
