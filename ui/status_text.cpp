// SPDX-License-Identifier: MIT
#include "ui/status_text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "ui/error_text.h"

namespace zubrik {

namespace {

// Names and paths as the user reads them; the bytes stay with the program.
QString fileNameOf(const FileName& path) { return path.lastPart().shown(); }

// Takes a file's path and names the folder holding it, whereas shownFolderName expects the folder
// itself. Passing a folder here would show its parent.
QString folderNameOf(const FileName& path) { return shownFolderName(path.folder()); }

// Both words are nouns that the callers' sentences extend, as in "コピーに失敗しました" or "移動は行われませんでした",
// so a replacement must read well before those endings too.
QString modeName(bool move) { return move ? QStringLiteral("移動") : QStringLiteral("コピー"); }

// What tidying up could not do, to follow the line; empty when it all went.
QString cleanupText(CleanupStep step, ErrorNumber error) {
    switch (step) {
        case CleanupStep::None:
            return {};
        case CleanupStep::RestoreAttributes:
            return QStringLiteral("（元のファイルの属性を戻せませんでした: %1）")
                .arg(reasonText(error));
        case CleanupStep::ForgetTrashed:
            return QStringLiteral("（ごみ箱に元のファイルの控えが残りました: %1）")
                .arg(reasonText(error));
        case CleanupStep::RemoveTrashRecord:
            return QStringLiteral("（ごみ箱の記録を削除できませんでした: %1）")
                .arg(reasonText(error));
        case CleanupStep::SyncFolder:
            return QStringLiteral("（戻したファイルの書き込みを確定できませんでした: %1）")
                .arg(reasonText(error));
        case CleanupStep::TakeBackGroup:
            return QStringLiteral("（一緒に送ったファイルを取り消せず、送り先に残りました: %1）")
                .arg(reasonText(error));
    }
    return {};
}

// Why the trash cannot keep a file, to go before "ため".
QString whyNotKept(TrashCheck check) {
    // The returned clause has to run straight into "ため" in clashDetail's sentence. Keeps is no
    // reason at all, so it shares the general wording and the sentence stays whole.
    switch (check) {
        case TrashCheck::NoRoom:
            return QStringLiteral("ごみ箱に入れる空き容量がない");
        case TrashCheck::NoTrash:
        case TrashCheck::Keeps:
            break;
    }
    return QStringLiteral("ごみ箱が使えない");
}

}  // namespace

namespace {
// What the slot's button would do, without what the content check adds.
QString clashDetail(int slot, const SlotForecast& forecast, bool move);
}  // namespace

// Cleaning comes first so that the root test and the last part look at the same tidied path. A
// root is shown whole because it has no last name: "/photos/best" gives "best", "/" gives "/".
QString shownFolderName(const FileName& path) {
    const FileName folder = path.cleaned();
    return folder.isRoot() ? folder.shown() : folder.lastPart().shown();
}

namespace {

// The transfer's and the undo's own lines; what tidying up left behind follows them.
StatusText transferOnlyStatus(const TransferRequest& request, const TransferOutcome& outcome,
                              const FileName& slotFolder) {
    const QString where =
        QStringLiteral("%1 → %2: ").arg(request.name.shown(), shownFolderName(slotFolder));
    StatusText text;
    text.detail = outcome.finalPath.shown();
    switch (outcome.result) {
        case TransferResult::Done:
        case TransferResult::Failed:
            break;
        case TransferResult::SameFile:
            text.line = where + QStringLiteral("同じファイルなので何もしませんでした");
            return text;
        case TransferResult::NumbersRanOut:
            text.line = where + QStringLiteral("自動採番の連番超過です");
            return text;
        case TransferResult::SameContent:
            text.line = where + QStringLiteral("同じ内容の %1 があるため送りませんでした")
                                    .arg(fileNameOf(outcome.finalPath));
            if (request.move) text.line += QStringLiteral("（元のファイルはそのままです）");
            return text;
        case TransferResult::NotShown:
            text.line = where + QStringLiteral("画像が差し替えられていたため、表示し直しました");
            text.detail = outcome.sourcePath.shown();
            return text;
    }
    if (!outcome.madeFile()) {
        text.line = where + QStringLiteral("%1に失敗しました（%2）")
                                .arg(modeName(request.move), reasonText(outcome.error));
        if (outcome.error == ErrorNumber::OldFileNotKept) {
            text.detail += QStringLiteral("\nごみ箱に入れられなかった理由: %1")
                               .arg(reasonText(outcome.trashError));
        }
        return text;
    }
    QString mark;
    if (outcome.number >= 0) mark = QStringLiteral("［採番］");
    if (outcome.replaced && !outcome.trashed.isSet()) {
        // The line is cut short in a narrow window; its tooltip says it all.
        text.detail = QStringLiteral(
                          "%1\n上書きされた元のファイルはごみ箱に入れられなかったため"
                          "残っていません。元に戻せません（%2）")
                          .arg(outcome.finalPath.shown(), reasonText(outcome.trashError));
    }
    if (outcome.replaced) {
        mark = outcome.trashed.isSet()
                   ? QStringLiteral("［上書き・元のファイルはごみ箱へ］")
                   : QStringLiteral("［上書き・元のファイルをごみ箱に入れられませんでした（%1）］")
                         .arg(reasonText(outcome.trashError));
    }
    // A move that kept its source was, in the end, a copy.
    const bool moved = request.move && outcome.result == TransferResult::Done;
    text.line = where + fileNameOf(outcome.finalPath) + mark + QLatin1Char(' ') + modeName(moved);
    if (request.move && !moved) text.line += QStringLiteral("（元ファイルを削除できませんでした）");
    return text;
}

// No slot is passed in, so the folder's name is taken from the entry's final path. Only Undone
// passes the switch; the sentence after it depends on whether the transfer was a move, a copy that
// replaced a file, or a plain copy.
StatusText undoOnlyStatus(const UndoOutcome& outcome) {
    const HistoryEntry& entry = outcome.entry;
    const QString finalName = fileNameOf(entry.finalPath);
    const QString slotName = folderNameOf(entry.finalPath);
    StatusText text;
    text.detail = entry.finalPath.shown();
    switch (outcome.result) {
        case UndoResult::NothingToUndo:
            text.line = QStringLiteral("元に戻す操作はありません");
            return text;
        case UndoResult::FileGone:
            text.line = QStringLiteral("元に戻せません: %1 の %2 が見つかりません")
                            .arg(slotName, finalName);
            return text;
        case UndoResult::FileChanged:
            text.line = QStringLiteral("元に戻せません: %1 の %2 は転送の後に変わっています")
                            .arg(slotName, finalName);
            return text;
        case UndoResult::SourceNameTaken:
            // The clash lies where the picture would return to, so the tooltip names that place
            // instead of the transfer's target.
            text.detail = entry.sourcePath.shown();
            text.line = QStringLiteral("元に戻せません: %1 に同じ名前 %2 のファイルが既にあります")
                            .arg(shownFolderName(entry.sourceFolder), entry.name.shown());
            return text;
        case UndoResult::TrashedFileGone:
            text.line = QStringLiteral("元に戻せません: 上書きされた %1 がごみ箱にありません")
                            .arg(finalName);
            return text;
        case UndoResult::Failed:
            text.line = QStringLiteral("元に戻せませんでした（%1）").arg(reasonText(outcome.error));
            return text;
        case UndoResult::Undone:
            break;
    }
    if (entry.move) {
        text.detail = entry.sourcePath.shown();
        text.line = QStringLiteral("元に戻しました: %1 を %2 から %3 へ戻しました")
                        .arg(entry.name.shown(), slotName, shownFolderName(entry.sourceFolder));
    } else if (entry.trashed.isSet()) {
        text.line = QStringLiteral("元に戻しました: %1 の %2 を上書き前のファイルに戻しました")
                        .arg(slotName, finalName);
    } else {
        text.line =
            QStringLiteral("元に戻しました: %1 の %2 を削除しました").arg(slotName, finalName);
    }
    // A copy's main sentence already tells of the replaced file. A move's tells only of the
    // picture's return, so the replaced file's fate is added here, and its failure does not turn
    // the undo into a failed one.
    if (entry.move && entry.trashed.isSet()) {
        text.line += outcome.replacedFileError == ErrorNumber::Success
                         ? QStringLiteral("（上書き前のファイルも戻しました）")
                         : QStringLiteral("（上書き前のファイルを戻せませんでした: %1）")
                               .arg(reasonText(outcome.replacedFileError));
    }
    if (outcome.replacedFileLost) {
        text.line +=
            QStringLiteral("（上書き前のファイルはごみ箱に入れられなかったため戻せません）");
    }
    return text;
}

}  // namespace

StatusText transferStatus(const TransferRequest& request, const TransferOutcome& outcome,
                          const FileName& slotFolder) {
    StatusText text = transferOnlyStatus(request, outcome, slotFolder);
    // Added outside the helper so that its early returns get the note as well. With
    // CleanupStep::None the text is empty and the line stays unchanged.
    text.line += cleanupText(outcome.cleanupStep, outcome.cleanupError);
    return text;
}

StatusText undoStatus(const UndoOutcome& outcome) {
    StatusText text = undoOnlyStatus(outcome);
    text.line += cleanupText(outcome.cleanupStep, outcome.cleanupError);
    return text;
}

QString forecastDetail(int slot, const SlotForecast& forecast, bool move) {
    if (forecast.notSent) {
        return QStringLiteral("%1: 同じ内容の %2 があるため送りません")
            .arg(QString::number(slot + 1), forecast.targetName.shown());
    }
    QString detail = clashDetail(slot, forecast, move);
    // The click still does what the mode says; the user may want to skip it instead.
    if (forecast.sameContent && !detail.isEmpty()) {
        return detail + QStringLiteral("・同じ内容のファイルがあります");
    }
    return detail;
}

namespace {

QString clashDetail(int slot, const SlotForecast& forecast, bool move) {
    const QString key = QString::number(slot + 1);
    // A companion's file there given way is named as the picture's would be.
    const QString replaced = forecast.replacedCompanion.isEmpty()
                                 ? forecast.targetName.shown()
                                 : forecast.replacedCompanion.shown();
    if (forecast.clash == Clash::ReplacedNotKept && !forecast.replacedCompanion.isEmpty()) {
        // A companion's old file is never let go: the click sends none of the group.
        return QStringLiteral("%1: 同じ名前の %2 は%3ため残せません（上書きせず・送れません）")
            .arg(key, replaced, whyNotKept(forecast.trash));
    }
    switch (forecast.clash) {
        case Clash::None:
            return {};
        case Clash::Numbered:
            return QStringLiteral("%1: 同じ名前があるため %2 として%3されます")
                .arg(key, forecast.targetName.shown(), modeName(move));
        case Clash::Replaced:
            return QStringLiteral(
                       "%1: 同じ名前の %2 を上書きします（元のファイルはごみ箱へ・元に戻せます）")
                .arg(key, replaced);
        case Clash::ReplacedUnchecked:
            // Nothing said of the trash until it is known.
            return QStringLiteral("%1: 同じ名前の %2 を上書きします").arg(key, replaced);
        case Clash::ReplacedNotKept:
            return QStringLiteral(
                       "%1: 同じ名前の %2 "
                       "を上書きします（%3ため元のファイルは残らず・元に戻せません）")
                .arg(key, replaced, whyNotKept(forecast.trash));
        case Clash::NumbersRanOut:
            // Not the message the click ends the program with: nothing has been tried yet.
            return QStringLiteral("%1: 採番できる番号が残っていません（送れません）").arg(key);
    }
    return {};
}

}  // namespace

StatusText droppedTransferStatus(const TransferRequest& request) {
    StatusText text;
    text.line = QStringLiteral("元に戻しました: %1 の%2は行われませんでした")
                    .arg(request.name.shown(), modeName(request.move));
    // There is no outcome to take a path from, so the source path is put together from the
    // request.
    text.detail = request.sourceFolder.joined(request.name).shown();
    return text;
}

StatusText stoppedTransfersStatus(std::size_t unsent, const TransferRequest& first) {
    StatusText text;
    text.line = QStringLiteral("中止しました: %1件は送っていません（%2 から）")
                    .arg(QString::number(unsent), first.name.shown());
    text.detail = first.sourceFolder.joined(first.name).shown();
    return text;
}

QString sentToDetail(const std::vector<SentTo>& sent) {
    std::vector<SentTo> ordered = sent;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SentTo& a, const SentTo& b) { return a.slot < b.slot; });
    QStringList lines;
    for (const SentTo& to : ordered) {
        // Sent twice to the same folder is one place.
        const QString line = QStringLiteral("%1: %2（%3）")
                                 .arg(to.slot + 1)
                                 .arg(shownFolderName(to.folder), to.folder.cleaned().shown()) +
                             to.with;
        if (!lines.contains(line)) lines << line;
    }
    return lines.join(u'\n');
}

QString queueStatusText(int transfers, std::int64_t bytesLeft, bool moving) {
    const double megabytes = static_cast<double>(bytesLeft) / (1024.0 * 1024.0);
    // One decimal below 10, whole numbers from there on, and a plain "0" only for exactly nothing
    // left. With 1024 × 1024 bytes to the MB, 7340032 bytes give "7.0", 15728640 give "15" and a
    // single byte gives "0.0".
    const QString size = megabytes >= 10 || megabytes == 0
                             ? QString::number(std::llround(megabytes))
                             : QString::number(megabytes, 'f', 1);
    // Chained arg() calls fill the lowest place left each time, so their order must follow %1, %2,
    // %3. None of these values can contain a percent sign, which makes chaining harmless here,
    // unlike with file names.
    return QStringLiteral("%1中 %2件・%3 MB")
        .arg(moving ? QStringLiteral("移動") : QStringLiteral("コピー"))
        .arg(transfers)
        .arg(size);
}

}  // namespace zubrik
