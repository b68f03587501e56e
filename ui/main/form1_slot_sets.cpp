// SPDX-License-Identifier: MIT
// A day's slots saved to a file the user names and opened from it again, only when asked:
// nothing is saved or read by itself. Opening sets every slot: to the set's folder, as the
// folder dialog's OK does, or, where the set has none or its folder cannot be opened now, to
// no folder, so that no key sends a picture to a folder the set does not name.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenu>
#include <QStringList>

#include "ui/controls/elided_label.h"
#include "ui/error_text.h"
#include "ui/main/form1.h"

namespace zubrik {

namespace {

// The file a file dialog names, as the bytes of its path.
FileName chosenFile(const QString& path) { return FileName::fromBytes(QFile::encodeName(path)); }

// The file dialog, Qt's own where the platform has none.
std::optional<FileName> askForFile(QWidget* parent, bool save, const FileName& last) {
    QFileDialog dialog(
        parent, save ? QStringLiteral("スロットの組を保存") : QStringLiteral("スロットの組を開く"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("スロットの組 (*.zubrik-slots)"), QStringLiteral("すべてのファイル (*)")});
    dialog.setDefaultSuffix(QStringLiteral("zubrik-slots"));
    if (!last.isEmpty()) dialog.selectFile(QFile::decodeName(last.bytes()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return chosenFile(dialog.selectedFiles().constFirst());
}

QString faultText(const OpenedSlotSet& opened) {
    if (opened.error != ErrorNumber::Success) {
        return QStringLiteral("スロットの組を開けませんでした（%1）").arg(reasonText(opened.error));
    }
    switch (opened.fault) {
        case SlotSetFault::NotASlotSet:
            return QStringLiteral("スロットの組のファイルではありません");
        case SlotSetFault::NewerVersion:
            return QStringLiteral("新しい版で保存されたスロットの組のため開けません");
        case SlotSetFault::BadLine:
        case SlotSetFault::MissingSlots:
        case SlotSetFault::CutShort:
        case SlotSetFault::ExtraLines:
            return QStringLiteral("スロットの組のファイルが壊れています（%1行目）")
                .arg(opened.faultLine);
        case SlotSetFault::None:
            break;
    }
    return {};
}

QString folderRefusal(SlotSetFolder found) {
    switch (found) {
        case SlotSetFolder::NotThere:
            return QStringLiteral("フォルダがありません");
        case SlotSetFolder::NotAFolder:
            return QStringLiteral("フォルダではありません");
        case SlotSetFolder::CannotOpen:
            return QStringLiteral("フォルダを開けません");
        case SlotSetFolder::NotAbsolute:
            return QStringLiteral("フォルダの場所が途中からです");
        case SlotSetFolder::None:
        case SlotSetFolder::Taken:
            break;
    }
    return {};
}

}  // namespace

void Form1::buildSlotSetMenu() {
    M_F_OpenSlots = M_F->addAction(QStringLiteral("スロットの組を開く..."));
    M_F_OpenSlots->setObjectName(QStringLiteral("M_F_OpenSlots"));
    M_F_SaveSlots = M_F->addAction(QStringLiteral("スロットの組を保存..."));
    M_F_SaveSlots->setObjectName(QStringLiteral("M_F_SaveSlots"));
    M_F->addSeparator();
}

void Form1::connectSlotSets() {
    connect(M_F_OpenSlots, &QAction::triggered, this, &Form1::M_F_OpenSlots_Click);
    connect(M_F_SaveSlots, &QAction::triggered, this, &Form1::M_F_SaveSlots_Click);
}

void Form1::M_F_SaveSlots_Click() {
    if (const std::optional<FileName> file = askForFile(this, true, lastSlotSet_)) {
        saveSlotSet(*file);
    }
}

void Form1::M_F_OpenSlots_Click() {
    if (const std::optional<FileName> file = askForFile(this, false, lastSlotSet_)) {
        openSlotSet(*file);
    }
}

void Form1::saveSlotSet(const FileName& file) {
    lastSlotSet_ = file;
    SlotFolders folders;
    const Destinations& destinations = session_.destinations();
    for (int i = 0; i < kSlotCount; ++i) {
        if (destinations.hasFolder(i)) folders[i] = destinations.folder(i);
    }
    slotSetWork_.run<ErrorNumber>(
        [&files = files_, file, folders](const CancelToken&) {
            return writeSlotSetFile(files, file, folders);
        },
        [this, file](ErrorNumber error) {
            if (error == ErrorNumber::Success) {
                statusLine->setTexts(
                    QStringLiteral("スロットの組を保存しました: %1").arg(file.lastPart().shown()),
                    file.shown());
            } else {
                statusLine->setTexts(QStringLiteral("スロットの組を保存できませんでした（%1）")
                                         .arg(reasonText(error)),
                                     file.shown());
            }
        });
}

void Form1::openSlotSet(const FileName& file) {
    lastSlotSet_ = file;
    slotSetWork_.run<OpenedSlotSet>(
        [&files = files_, file](const CancelToken&) { return readSlotSetFile(files, file); },
        [this, file](const OpenedSlotSet& opened) { showSlotSetOpened(file, opened); });
}

void Form1::showSlotSetOpened(const FileName& file, const OpenedSlotSet& opened) {
    if (!opened.whole()) {
        // The slots stay as they were.
        statusLine->setTexts(faultText(opened), file.shown());
        return;
    }
    Destinations& destinations = session_.destinations();
    QStringList refused;
    QStringList details{file.shown()};
    for (int i = 0; i < kSlotCount; ++i) {
        if (opened.found[i] == SlotSetFolder::Taken) {
            destinations.setFolder(i, *opened.folders[i]);
            continue;
        }
        destinations.clearFolder(i);
        if (opened.found[i] == SlotSetFolder::None) continue;
        refused << QStringLiteral("%1は%2").arg(Frame1[i]->title(), folderRefusal(opened.found[i]));
        details << QStringLiteral("%1: %2").arg(Frame1[i]->title(), opened.folders[i]->shown());
    }
    QString line = QStringLiteral("スロットの組を開きました: %1").arg(file.lastPart().shown());
    if (!refused.isEmpty()) {
        line += QStringLiteral("（%1。空にしました）").arg(refused.join(QStringLiteral("、")));
    }
    statusLine->setTexts(line, details.join(QLatin1Char('\n')));
}

}  // namespace zubrik
