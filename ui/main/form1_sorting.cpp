// SPDX-License-Identifier: MIT
// Sorting: the transfer command and undo, both carried out by the session's queue on a worker,
// the keys for the transfer buttons, the cue on each slot when the previewed name is taken
// there, and the status line.
#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

#include "ui/companions_text.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/file_list.h"
#include "ui/controls/held_keys.h"
#include "ui/controls/slot_cue.h"
#include "ui/error_text.h"
#include "ui/main/form1.h"
#include "ui/status_text.h"

namespace zubrik {

namespace {

// A queue busy for longer than this shows its progress bar.
constexpr qint64 kProgressAfterMs = 500;

QString failureText(const QString& what, ErrorNumber error) {
    return QStringLiteral("%1（%2）").arg(what, reasonText(error));
}

}  // namespace

void Form1::CopyCmd_Click(int Index) {
    if (!session_.destinations().hasFolder(Index) || filList->fileName().isEmpty()) return;
    if (!state_.picLoaded) {
        // Only the picture on screen is sorted: a key pressed before it is shown does nothing.
        if (shownPicture_.waiting()) refuseUnseenPicture();
        return;
    }
    TransferSubject subject;
    subject.sourceFolder = filList->path();
    subject.name = filList->fileName();
    subject.selectedLine = filList->listIndex();
    subject.lineCount = filList->listCount();
    subject.bytes = state_.previewedFile.size;
    // Looked at on the worker right before the copy: the file under the name must still be
    // the one decoded for the preview. A name that no longer holds a file is left to the
    // transfer, which says what it found.
    subject.stillShown = [&pictures = pictures_, path = subject.sourceFolder.joined(subject.name),
                          shown = state_.previewedFile] {
        const FileIdentity now = pictures.pictureIdentity(path);
        return !now.exists || now.kind != FileIdentity::Kind::File || now == shown;
    };

    const SessionTransfer asked = session_.queueTransfer(Index, subject);
    if (queuedBytes_ == 0 && queueBusySince_ == 0) {
        queueBusySince_ = QDateTime::currentMSecsSinceEpoch();
    }
    queuedBytes_ += std::max<std::int64_t>(subject.bytes, 1);
    updateUndoAction();
    showQueueStatus();
    queueTimer->start();
    // The moved picture leaves the list at once; should the move fail, it comes back.
    if (asked.request.move) filList->removeName(subject.name);
    if (filList->listCount() > 0) {
        filList->setSelected(std::clamp(asked.lineToSelect, 0, filList->listCount() - 1), true);
    }
    asked_.insert(asked.id, AskedTransfer{filList->fileName(),
                                          subject.selectedLine == subject.lineCount - 1});
    // Copy mode on the last line stays on the picture shown: it is not decoded again.
    if (filList->fileName() != subject.name || filList->path() != subject.sourceFolder) {
        ShowPreview();
    }
}

void Form1::refuseUnseenPicture() {
    const QString text = QStringLiteral("画像を読み込み中です。表示されてから転送してください");
    statusLine->setTexts(text, filList->fileName().shown());
    previewNotice->setText(text);
    previewNotice->show();
    previewNotice->raise();
    previewNoticeTimer->start();
    user_.beep();
}

void Form1::transferFinished(const QueuedTransfer& transfer, const TransferOutcome& outcome) {
    results_.push_back(Result{false, transfer, outcome, {}});
    showResults();
}

void Form1::undoFinished(const UndoOutcome& outcome) {
    results_.push_back(Result{true, {}, {}, outcome});
    showResults();
}

void Form1::showResults() {
    if (showingResult_) return;
    showingResult_ = true;
    while (!results_.empty()) {
        const Result result = results_.front();
        results_.erase(results_.begin());
        if (result.undo) {
            showUndoResult(result.undone);
        } else {
            showTransferResult(result.transfer, result.transferred);
        }
    }
    showingResult_ = false;
    tellFaultyPicture();
    showQueueStatus();
    // The large view shows the transfer's result too.
    showInLargeView();
}

void Form1::showTransferResult(const QueuedTransfer& transfer, const TransferOutcome& outcome) {
    const TransferRequest& request = transfer.request;
    const AskedTransfer asked = asked_.take(transfer.id);
    if (transfer.id == stoppingTransfer_) {
        stoppingTransfer_ = 0;
        showStoppedResult(transfer, outcome);
        return;
    }
    const FileName& selectedAfter = asked.selectedAfter;
    const bool lastLine = asked.onLastLine;
    updateUndoAction();
    // The list's last picture sent: the user hears that the folder is worked through.
    showTransferStatus(
        request, outcome,
        lastLine && outcome.madeFile() ? QStringLiteral("（一覧の最後の画像です）") : QString());
    if (outcome.madeFile()) {
        noteSent(request.sourceFolder.joined(request.name), request.slot,
                 outcome.finalPath.folder(), companionsSentText(outcome));
    }
    if (outcome.result == TransferResult::NotShown) {
        // The user has not seen the picture under the name now: it is shown, not sorted.
        putLineBack(request);
        const bool stillThere = filList->path() == request.sourceFolder.cleaned() &&
                                filList->fileName() == selectedAfter;
        const int line = filList->lineOf(request.name);
        if (stillThere && line >= 0) {
            filList->setSelected(line, true);
            ShowPreview();
        }
        return;
    }
    if (outcome.attributesNotCleared) messages_.tell(QStringLiteral("属性変更エラー"));
    if (outcome.result == TransferResult::NumbersRanOut) {
        // Nothing has been touched, so ending here leaves every file as it was.
        messages_.tell(QStringLiteral("自動採番の連番超過です"), [this] {
            abandonTransfers();
            user_.end();
        });
        return;
    }
    // The user is still where the click left them: the list read again selects the remembered
    // line, as after any transfer. Elsewhere since, they are left where they are.
    const bool stillThere =
        filList->path() == request.sourceFolder.cleaned() && filList->fileName() == selectedAfter;
    if (outcome.result == TransferResult::Failed) {
        // What failed may have found the folder changed (the picture gone): it is read again.
        // A move that failed leaves its picture at the remembered line, to be sent again.
        if (stillThere) {
            relistFolderAtLine(session_.nowListIndex());
        } else {
            relistKeepingSelection();
        }
    } else {
        const bool sourceGone = request.move && outcome.result == TransferResult::Done;
        if (request.move && !sourceGone) putLineBack(request);
        if (outcome.madeFile() && outcome.finalPath.folder().cleaned() == filList->path()) {
            // A copy into the listed folder itself is a picture of the list too, and may now
            // stand at the remembered line.
            filList->addName(outcome.finalPath.lastPart());
            if (stillThere) showLine(session_.nowListIndex(), false);
        }
    }
    if (outcome.error == ErrorNumber::SourceNotDeleted) {
        messages_.tell(QStringLiteral("元ファイルを削除できませんでした"));
    } else if (outcome.result == TransferResult::Failed &&
               outcome.error != ErrorNumber::Cancelled) {
        messages_.tell(failureText(request.move ? QStringLiteral("移動に失敗しました")
                                                : QStringLiteral("コピーに失敗しました"),
                                   outcome.error));
    }
    showClashForecast();
}

void Form1::showStoppedResult(const QueuedTransfer& transfer, const TransferOutcome& outcome) {
    updateUndoAction();
    const TransferRequest& request = transfer.request;
    if (outcome.result == TransferResult::Failed && outcome.error == ErrorNumber::Cancelled) {
        // Stopped as the stop said: nothing more to tell.
        showClashForecast();
        return;
    }
    // It ended before the stop reached it: what it did is said, as for any transfer.
    showTransferStatus(request, outcome, QStringLiteral("（中止の前に終わりました）"));
    if (outcome.madeFile()) {
        noteSent(request.sourceFolder.joined(request.name), request.slot,
                 outcome.finalPath.folder(), companionsSentText(outcome));
    }
    if (request.move && outcome.result == TransferResult::Done &&
        filList->path() == request.sourceFolder.cleaned()) {
        filList->removeName(request.name);
        if (filList->path().joined(filList->fileName()) != shownPicture_.asked()) ShowPreview();
    }
    if (outcome.madeFile() && outcome.finalPath.folder().cleaned() == filList->path()) {
        filList->addName(outcome.finalPath.lastPart());
    }
    showClashForecast();
}

void Form1::tellFaultyPicture() {
    // Had the transfers asked before it run first, their messages would have come first.
    if (!faultyMessageWaiting_ || !asked_.isEmpty() || showingResult_) return;
    faultyMessageWaiting_ = false;
    messages_.tell(QStringLiteral("イメージファイルが異常です"));
}

void Form1::showLine(int line, bool folderReadAgain) {
    if (filList->listCount() > 0) {
        filList->setSelected(std::clamp(line, 0, filList->listCount() - 1), true);
    }
    if (filList->listCount() == 0 ||
        filList->path().joined(filList->fileName()) != shownPicture_.asked()) {
        ShowPreview();
    } else if (folderReadAgain && state_.picLoaded) {
        // The picture asked for already, still there, is only looked at again.
        shownPicture_.recheck();
    }
}

void Form1::putLineBack(const TransferRequest& request) {
    if (filList->path() != request.sourceFolder.cleaned()) return;
    filList->addName(request.name);
    if (filList->listIndex() < 0 && filList->listCount() > 0) {
        // The list had emptied: the picture that came back is the one to show.
        filList->setSelected(filList->lineOf(request.name), true);
        ShowPreview();
    }
}

void Form1::M_Edit_Undo_Click() {
    if (!session_.canUndo()) return;
    std::optional<QueuedTransfer> dropped;
    const UndoStep step = session_.queueUndo(&dropped);
    updateUndoAction();
    showQueueStatus();
    if (step != UndoStep::DroppedWaiting || !dropped) return;
    asked_.remove(dropped->id);
    // It never ran: its picture is where it was, and is shown again.
    const StatusText text = droppedTransferStatus(dropped->request);
    statusLine->setTexts(text.line, text.detail);
    if (dropped->request.move) filList->addName(dropped->request.name);
    const int line = filList->lineOf(dropped->request.name);
    if (line >= 0 && filList->path() == dropped->request.sourceFolder.cleaned()) {
        filList->setSelected(line, true);
        ShowPreview();
    }
}

void Form1::showUndoResult(const UndoOutcome& outcome) {
    updateUndoAction();
    if (outcome.result != UndoResult::Undone) {
        if (outcome.result == UndoResult::NothingToUndo) {
            showUndoStatus(outcome);
            return;
        }
        const StatusText text = undoStatus(outcome);
        messages_.tell(text.line);
        showUndoStatus(outcome);
        // Whatever it found, the slot's folder and the list are shown as they are now.
        relistFolderAtLine(session_.nowListIndex());
        return;
    }
    forgetSent(outcome.entry.sourcePath);
    selectRestored(outcome.entry);
    showUndoStatus(outcome);
}

void Form1::selectRestored(const HistoryEntry& entry) {
    const FileName folder = entry.sourceFolder.cleaned();
    if (folder != dirList->path()) {
        // Opened as the user opens a folder; once its lines are there the restored picture is
        // selected and previewed, not the remembered line.
        onListed_ = OnListed{dirList->open(folder), folder, entry.name, true};
        return;
    }
    showRestoredHere(entry.name);
}

void Form1::showRestoredHere(const FileName& name) {
    if (dirList->path() == filList->path()) {
        // The picture is back under its name: one line, not the whole folder read again (on a
        // card, seconds). Anything else that changed there is followed by the watch.
        filList->addName(name);
        showFolderAtLine(restoredLine(name));
        return;
    }
    // Once the lines of the folder shown are there, the restored picture is selected.
    onListed_ = OnListed{0, dirList->path().cleaned(), name, true};
    filList->setPath(dirList->path(), Listing::InBackground);
}

void Form1::cancelTransfers() {
    std::optional<QueuedTransfer> running;
    const std::vector<QueuedTransfer> dropped = session_.cancelTransfers(&running);
    std::vector<QueuedTransfer> unsent;
    if (running) {
        // Its result still comes; until then it is no longer counted as on its way.
        stoppingTransfer_ = running->id;
        unsent.push_back(*running);
    }
    for (const QueuedTransfer& transfer : dropped) {
        asked_.remove(transfer.id);
        unsent.push_back(transfer);
    }
    updateUndoAction();
    showQueueStatus();
    showClashForecast();
    if (unsent.empty()) return;
    // A stopped move keeps its source: its line is back at once.
    for (const QueuedTransfer& transfer : unsent) {
        if (transfer.request.move) putLineBack(transfer.request);
    }
    const StatusText text = stoppedTransfersStatus(unsent.size(), unsent.front().request);
    statusLine->setTexts(text.line, text.detail);
    // The first picture not sent is where sorting goes on.
    const TransferRequest& first = unsent.front().request;
    const int line = filList->lineOf(first.name);
    if (filList->path() == first.sourceFolder.cleaned() && line >= 0 &&
        filList->fileName() != first.name) {
        filList->setSelected(line, true);
        ShowPreview();
    }
    tellFaultyPicture();
}

void Form1::abandonTransfers() {
    session_.cancelTransfers();
    // A stopped copy ends its piece under way (a quarter of a second on any volume) and
    // removes its temporary file and journal; one stuck on a failing volume is left for the
    // next run into that folder, which knows it as ours. The user's exit waits no longer.
    session_.queue().waitWhileRunning(std::chrono::milliseconds(500));
}

void Form1::showQueueStatus() {
    std::vector<QueuedTransfer> pending = session_.queue().pending();
    // A transfer told to stop is no longer on its way, though its worker is still tidying up.
    const bool stopping = !pending.empty() && pending.front().id == stoppingTransfer_;
    if (stopping) pending.erase(pending.begin());
    if (pending.empty()) {
        queueLine->hide();
        queueProgress->hide();
        queueCancel->hide();
        queueTimer->stop();
        queuedBytes_ = 0;
        queueBusySince_ = 0;
        showAidsInLargeView();
        return;
    }
    std::int64_t left = session_.queue().bytesLeft();
    if (stopping) {
        left = 0;
        for (const QueuedTransfer& transfer : pending) left += transfer.bytes;
    }
    const bool moving = std::any_of(pending.begin(), pending.end(),
                                    [](const QueuedTransfer& t) { return t.request.move; });
    queueLine->setText(queueStatusText(static_cast<int>(pending.size()), left, moving));
    queueLine->setToolTip(pending.front().request.name.shown());
    queueLine->show();
    queueCancel->show();
    showAidsInLargeView();
    const bool runsLong = queueBusySince_ != 0 &&
                          QDateTime::currentMSecsSinceEpoch() - queueBusySince_ > kProgressAfterMs;
    if (runsLong && queuedBytes_ > 0) {
        // Per mille: a progress bar's range is an int, and a queue may hold gigabytes.
        const std::int64_t done = std::clamp<std::int64_t>(queuedBytes_ - left, 0, queuedBytes_);
        queueProgress->setRange(0, 1000);
        queueProgress->setValue(static_cast<int>(done * 1000 / queuedBytes_));
        queueProgress->show();
    }
}

void Form1::connectSortingAids() {
    // A held Ctrl+Z undoes one transfer, as a held digit makes one.
    M_Edit_Undo->setAutoRepeat(false);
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
    // On X the flag is a guess that a busy machine defeats.
    new HeldKeys(this);
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stop->setObjectName(QStringLiteral("CancelKey"));
    stop->setContext(Qt::WindowShortcut);
    connect(stop, &QShortcut::activated, this, &Form1::cancelTransfers);
    connect(queueCancel, &QPushButton::clicked, this, &Form1::cancelTransfers);
    connect(queueTimer, &QTimer::timeout, this, &Form1::showQueueStatus);
    connect(&session_, &SortingSession::transferFinished, this, &Form1::transferFinished);
    connect(&session_, &SortingSession::undoFinished, this, &Form1::undoFinished);
    connect(&session_.destinations(), &Destinations::changed, this, &Form1::showClashForecast);
    connect(&session_, &SortingSession::optionsChanged, this, &Form1::showClashForecast);
    connect(&session_, &SortingSession::forecastChanged, this, &Form1::showClashForecast);
}

void Form1::showTransferStatus(const TransferRequest& request, const TransferOutcome& outcome,
                               const QString& after) {
    const StatusText text =
        transferStatus(request, outcome, session_.destinations().folder(request.slot));
    statusLine->setTexts(text.line + companionsSentText(outcome) + after, text.detail);
}

void Form1::showUndoStatus(const UndoOutcome& outcome) {
    const StatusText text = undoStatus(outcome);
    statusLine->setTexts(text.line + companionsUndoneText(outcome), text.detail);
}

void Form1::showClashForecast() {
    const bool previewed = state_.picLoaded && !filList->fileName().isEmpty();
    SlotForecasts forecasts{};
    if (previewed) {
        forecasts = session_.forecast(filList->path(), filList->fileName());
        // The next pictures' cues are looked at behind this one's, so that the next key shows
        // them whole.
        session_.lookAhead(filList->path(), namesAhead());
    }
    const QList<int> sentTo =
        previewed ? slotsSentTo(filList->path().joined(filList->fileName())) : QList<int>();
    QStringList details;
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotForecast& forecast = forecasts[static_cast<std::size_t>(i)];
        QString detail = forecastDetail(i, forecast, session_.move());
        // A picture sent there already is flagged before it is sent again.
        const bool sentBefore = previewed && sentTo.contains(i);
        if (sentBefore) {
            const QString again = QStringLiteral("%1: この画像は既に送っています").arg(i + 1);
            detail = detail.isEmpty() ? again : again + QStringLiteral("・") + detail;
        }
        if (!detail.isEmpty()) details << detail;
        CopyCue[i]->setToolTip(detail);
        CopyCue[i]->setKinds(cueKinds(forecast, sentBefore));
    }
    forecastLine->setText(details.join(QStringLiteral("　")));
    forecastLine->setToolTip(details.join(QLatin1Char('\n')));
}

void Form1::updateUndoAction() { M_Edit_Undo->setEnabled(session_.canUndo()); }

}  // namespace zubrik
