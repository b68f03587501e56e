// SPDX-License-Identifier: MIT
// The source column: drive, folder and file lists kept in step, and the preview of the selected
// picture, fitted into the box and decoded at the size it is shown.
#include <QLabel>

#include <algorithm>
#include <utility>

#include "core/preview_fit.h"
#include "sorting/lines_ahead.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"
#include "ui/main/form1.h"
#include "ui/picture_facts_text.h"

namespace zubrik {

namespace {
constexpr int kPreviewLeft = 144;
constexpr int kPreviewTop = 32;

// A note on the picture that was shown is not left beside the next one; what else was said
// since, a transfer's result, stays.
void dropPictureNote(ElidedLabel& statusLine, QString& note) {
    if (!note.isEmpty() && statusLine.text() == note) statusLine.setTexts({});
    note.clear();
}
}  // namespace

void Form1::DrvList_Change() {
    // A volume that cannot be opened puts the list back, silently (dirList_OpenFailed).
    dirList->open(drvList->drive());
}

void Form1::dirList_OpenFailed(quint64 request) {
    // Nothing was opened: the drive list shows the open folder's volume again.
    drvList->setDrive(dirList->path());
    if (!onListed_ || onListed_->request != request) return;
    const OnListed pending = *std::exchange(onListed_, std::nullopt);
    // An undo whose folder cannot be opened shows the open one as it is now.
    if (pending.restoring) showRestoredHere(pending.restored);
}

void Form1::filList_Listed() {
    const std::optional<OnListed> pending = std::exchange(onListed_, std::nullopt);
    // Lines of another folder, opened since, are shown as any folder opened is.
    if (!pending || pending->folder != filList->path()) {
        showFolderAtLine(session_.nowListIndex());
        return;
    }
    // At start-up nothing is selected or previewed.
    if (pending->restoring) showFolderAtLine(restoredLine(pending->restored));
}

int Form1::restoredLine(const FileName& name) const {
    // Only a transfer moves the remembered line: move mode goes on from where it was.
    const int line = filList->lineOf(name);
    return line >= 0 ? line : session_.nowListIndex();
}

void Form1::dirList_Change() { showFolderAtLine(session_.nowListIndex()); }

void Form1::showFolderAtLine(int line) {
    drvList->setDrive(dirList->path());
    filList->setPath(dirList->path());
    if (filList->listCount() > 0) {
        filList->setSelected(std::clamp(line, 0, filList->listCount() - 1), true);
    }
    ShowPreview();
}

void Form1::relistFolderAtLine(int line) {
    // Read on the worker, as a change from outside is: a slow card holds nothing up.
    lineAfterReread_ = line;
    filList->reread(Listing::InBackground);
}

void Form1::relistKeepingSelection() {
    // The picture on screen, if still there, stays as it is shown; else the line now in its
    // place is (filList_ChangedOutside).
    filList->reread(Listing::InBackground);
}

void Form1::filList_Click() { ShowPreview(); }

void Form1::ShowPreview() {
    // Until the picture asked for arrives, nothing is on screen to be sorted.
    state_.picLoaded = false;
    faultyMessageWaiting_ = false;
    state_.previewedFile = {};
    thumbnailMark->hide();
    if (filList->listCount() == 0) {
        Picture1->clearPicture();
        dropPictureNote(*statusLine, pictureNote_);
        shownPicture_.clear();
        showFacts({}, {});
        surveyBursts();
        showClashForecast();
        showInLargeView();
        return;
    }
    Picture1->hide();
    // The facts are of the picture on screen: none is until the one asked for arrives.
    showFacts({}, {});

    const PreviewScale scale{static_cast<double>(state_.maxWidth),
                             static_cast<double>(state_.maxHeight), devicePixelRatioF()};
    // Decoded ahead, being decoded, or decoded now: the list stays live meanwhile.
    shownPicture_.ask(filList->path().joined(filList->fileName()), scale);
    decodePicturesAhead(scale);
    surveyBursts();
    showClashForecast();
}

void Form1::previewArrived(const FileName& path, const PreviewScale& scale,
                           const Preview& picture) {
    // Only the picture asked for comes, and a picture on screen only again when its file turned
    // out to have changed (ShownPicture).
    if (picture.error != ErrorNumber::Success || picture.image.isNull()) {
        Picture1->clearPicture();
        thumbnailMark->hide();
        state_.picLoaded = false;
        state_.previewedFile = {};
        // The box says only that a picture is faulty: the status line says which, so that the
        // user can deal with it in a file manager.
        pictureNote_ = QStringLiteral("表示できない画像です: %1").arg(filList->fileName().shown());
        statusLine->setTexts(pictureNote_, path.shown());
        showFacts(path, picture.facts);
        // The box waits for the user: behind it the cues already speak of this file.
        showClashForecast();
        showInLargeView();
        faultyMessageWaiting_ = true;
        tellFaultyPicture();
        return;
    }

    // On screen now: a refusal of a key pressed too soon has nothing more to say.
    previewNotice->hide();
    Image1->resize(picture.naturalSize);
    const PreviewSize shown = fitPreview(picture.naturalSize.width(), picture.naturalSize.height(),
                                         scale.maxWidth, scale.maxHeight);
    Picture1->setGeometry(kPreviewLeft, kPreviewTop, shown.roundedWidth, shown.roundedHeight);
    Picture1->show();
    Picture1->setPicture(picture.image);
    // The thumbnail stands for its file: it is sorted as the picture would be.
    state_.picLoaded = true;
    state_.previewedFile = picture.file;
    thumbnailMark->setVisible(picture.thumbnail);
    if (picture.thumbnail) {
        thumbnailMark->move(Picture1->pos());
        thumbnailMark->raise();
        pictureNote_ = QStringLiteral("縮小画像を表示中、画像を読み込んでいます: %1")
                           .arg(filList->fileName().shown());
        statusLine->setTexts(pictureNote_, path.shown());
    } else if (picture.completeness == Completeness::CutShort) {
        // Shown with what it has, the rest grey; sorting it stays the user's choice.
        pictureNote_ =
            QStringLiteral("画像の終わりが欠けています: %1").arg(filList->fileName().shown());
        statusLine->setTexts(pictureNote_, path.shown());
    } else {
        dropPictureNote(*statusLine, pictureNote_);
    }
    showFacts(path, picture.facts);
    showClashForecast();
    showInLargeView();
}

std::vector<FileName> Form1::namesAhead() const {
    std::vector<FileName> names;
    for (const int line : linesAhead(session_.move(), filList->listIndex(), filList->listCount(),
                                     session_.nowListIndex())) {
        names.push_back(filList->fileNameAt(line));
    }
    return names;
}

void Form1::decodePicturesAhead(const PreviewScale& scale) {
    std::vector<FileName> paths;
    for (const FileName& name : namesAhead()) paths.push_back(filList->path().joined(name));
    shownPicture_.decodeAhead(paths, scale);
}

}  // namespace zubrik
