// The transfer command: the selected file into a slot's folder, then on to the next file.
#include "ui/controls/file_list.h"
#include "ui/error_text.h"
#include "ui/main/form1.h"

namespace zubrik {

namespace {

QString failureText(const QString& what, ErrorNumber error) {
    return QStringLiteral("%1（%2）").arg(what, reasonText(error));
}

}  // namespace

void Form1::CopyCmd_Click(int Index) {
    if (!state_.picLoaded || !session_.destinations().hasFolder(Index) ||
        filList->fileName().isEmpty()) {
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

}  // namespace zubrik
