// SPDX-License-Identifier: MIT
// Sorting: the transfer command and undo, the keys for the transfer buttons, the cue on each
// slot when the previewed name is taken there, and the status line.
#include <QAction>
#include <QLabel>
#include <QShortcut>
#include <QSignalBlocker>

#include "ui/controls/directory_list.h"
#include "ui/controls/file_list.h"
#include "ui/error_text.h"
#include "ui/main/form1.h"
#include "ui/status_text.h"

namespace zubrik {

namespace {

QString failureText(const QString& what, ErrorNumber error) {
    return QStringLiteral("%1（%2）").arg(what, reasonText(error));
}

QColor cueColour(Clash clash) {
    switch (clash) {
        case Clash::Numbered:
            return QColor(0xf0, 0xa0, 0x00);
        case Clash::Replaced:
            return QColor(0xd0, 0x20, 0x20);
        case Clash::ReplacedNotKept:
            // Purple: apart from both the orange and the red, a replace that cannot be undone.
            return QColor(0x80, 0x20, 0xc0);
        case Clash::NumbersRanOut:
            return QColor(0x60, 0x00, 0x00);
        case Clash::None:
            break;
    }
    return {};
}

}  // namespace

void Form1::CopyCmd_Click(int Index) {
    if (!state_.picLoaded || !session_.destinations().hasFolder(Index) ||
        filList->fileName().isEmpty()) {
        return;
    }
    if (previewReplaced()) {
        // The user has not seen the picture under the name now: it is shown, not sorted.
        ShowPreview();
        showClashForecast();
        statusLine->setText(QStringLiteral("画像が差し替えられていたため、表示し直しました"));
        statusLine->setToolTip(filList->fileName().shown());
        return;
    }
    TransferSubject subject;
    subject.sourceFolder = filList->path();
    subject.name = filList->fileName();
    subject.selectedLine = filList->listIndex();
    subject.lineCount = filList->listCount();
    subject.attributesNotCleared = [this] {
        user_.messageBox(this, QStringLiteral("属性変更エラー"));
    };

    const SessionTransfer done = session_.transfer(Index, subject);
    const TransferOutcome& outcome = done.outcome;
    updateUndoAction();
    showTransferStatus(done.request, outcome);
    if (outcome.result == TransferResult::NumbersRanOut) {
        // Nothing has been touched, so ending here leaves every file as it was.
        user_.messageBox(this, QStringLiteral("自動採番の連番超過です"));
        user_.end();
        return;
    }
    if (outcome.error == ErrorNumber::SourceNotDeleted) {
        user_.messageBox(this, QStringLiteral("元ファイルを削除できませんでした"));
    } else if (outcome.result == TransferResult::Failed) {
        user_.messageBox(this,
                         failureText(done.request.move ? QStringLiteral("移動に失敗しました")
                                                       : QStringLiteral("コピーに失敗しました"),
                                     outcome.error));
    }
    relistFolderAtLine(done.lineToSelect);
}

bool Form1::previewReplaced() {
    const FileIdentity now = pictures_.pictureIdentity(filList->path().joined(filList->fileName()));
    // A name that no longer holds a file is left to the transfer, which says what it found.
    return now.exists && now.kind == FileIdentity::Kind::File && !(now == state_.previewedFile);
}

void Form1::M_Edit_Undo_Click() {
    if (!session_.canUndo()) return;
    const UndoOutcome outcome = session_.undo();
    updateUndoAction();
    if (outcome.result != UndoResult::Undone) {
        const StatusText text = undoStatus(outcome);
        user_.messageBox(this, text.line);
        showUndoStatus(outcome);
        // Whatever it found, the slot's folder and the list are shown as they are now.
        relistFolderAtLine(session_.nowListIndex());
        return;
    }
    selectRestored(outcome.entry);
    showUndoStatus(outcome);
}

void Form1::selectRestored(const HistoryEntry& entry) {
    const FileName listed = filList->path();
    if (entry.sourceFolder.cleaned() != dirList->path()) {
        // Quietly: the folder is listed and previewed once, below, at the restored line, not
        // first at the remembered one.
        const QSignalBlocker quiet(dirList);
        dirList->setPath(entry.sourceFolder);
    }
    if (dirList->path() == listed) {
        filList->refresh();
    } else {
        filList->setPath(dirList->path());
    }
    // Only a transfer moves the remembered line: move mode goes on from where it was.
    const int line = filList->lineOf(entry.name);
    showFolderAtLine(line >= 0 ? line : session_.nowListIndex());
}

void Form1::connectSortingAids() {
    connect(M_Edit_Undo, &QAction::triggered, this, &Form1::M_Edit_Undo_Click);
    for (int i = 0; i < kSlotCount; ++i) {
        // One sequence serves both rows of digits: a keypad key that matches no shortcut of
        // its own is tried again without the keypad modifier.
        auto* key = new QShortcut(QKeySequence(Qt::Key_1 + i), this);
        key->setObjectName(QStringLiteral("CopyKey(%1)").arg(i));
        key->setContext(Qt::WindowShortcut);
        // One press, one transfer: a key held down must not sort the pictures after it unseen.
        key->setAutoRepeat(false);
        connect(key, &QShortcut::activated, this, [this, i] { CopyCmd_Click(i); });
    }
    connect(&session_.destinations(), &Destinations::changed, this, &Form1::showClashForecast);
    connect(&session_, &SortingSession::optionsChanged, this, &Form1::showClashForecast);
}

void Form1::showTransferStatus(const TransferRequest& request, const TransferOutcome& outcome) {
    const StatusText text =
        transferStatus(request, outcome, session_.destinations().folder(request.slot));
    statusLine->setText(text.line);
    statusLine->setToolTip(text.detail);
}

void Form1::showUndoStatus(const UndoOutcome& outcome) {
    const StatusText text = undoStatus(outcome);
    statusLine->setText(text.line);
    statusLine->setToolTip(text.detail);
}

void Form1::showClashForecast() {
    const bool previewed = state_.picLoaded && !filList->fileName().isEmpty();
    SlotForecasts forecasts{};
    if (previewed) forecasts = session_.forecast(filList->path(), filList->fileName());
    QStringList details;
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotForecast& forecast = forecasts[static_cast<std::size_t>(i)];
        const QString detail = forecastDetail(i, forecast, session_.move());
        if (!detail.isEmpty()) details << detail;
        QPalette colours = CopyCue[i]->palette();
        colours.setColor(QPalette::Window, cueColour(forecast.clash));
        CopyCue[i]->setPalette(colours);
        CopyCue[i]->setToolTip(detail);
        CopyCue[i]->setVisible(forecast.clash != Clash::None);
    }
    forecastLine->setText(details.join(QStringLiteral("　")));
    forecastLine->setToolTip(details.join(QLatin1Char('\n')));
}

void Form1::updateUndoAction() { M_Edit_Undo->setEnabled(session_.canUndo()); }

}  // namespace zubrik
