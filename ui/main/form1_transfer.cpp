// The transfer command: the selected file into a slot's folder, then on to the next file.
#include <QCheckBox>

#include "platform/file_names.h"
#include "sorting/next_line.h"
#include "sorting/transfer.h"
#include "ui/check_value.h"
#include "ui/controls/directory_list.h"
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
    if (!state_.picLoaded || !destinations_.hasFolder(Index) || filList->fileName().isEmpty()) {
        return;
    }
    TransferRequest request;
    request.sourceFolder = filList->path();
    request.name = filList->fileName();
    request.slot = Index;
    request.overwrite = checkValue(*Check2) == 1;
    request.move = checkValue(*Check1) == 1;
    request.numbering.digits = state_.SeqLength;
    request.numbering.dot = bytesOfName(state_.dot).toStdString();
    request.attributesNotCleared = [this] {
        platform_.messageBox(this, QStringLiteral("属性変更エラー"));
    };

    const TransferOutcome outcome = transferFile(platform_, destinations_, request);
    history_.record(request, outcome);
    updateUndoAction();
    showTransferStatus(request, outcome);
    if (outcome.result == TransferResult::NumbersRanOut) {
        // Nothing has been touched, so ending here leaves every file as it was.
        platform_.messageBox(this, QStringLiteral("自動採番の連番超過です"));
        platform_.end();
        return;
    }
    if (outcome.error == ErrorNumber::SourceNotDeleted) {
        platform_.messageBox(this, QStringLiteral("元ファイルを削除できませんでした"));
    } else if (outcome.result == TransferResult::Failed) {
        platform_.messageBox(this,
                             failureText(request.move ? QStringLiteral("移動に失敗しました")
                                                      : QStringLiteral("コピーに失敗しました"),
                                         outcome.error));
    }

    state_.nowListIndex = lineAfterTransfer(request.move, filList->listIndex(),
                                            filList->listCount(), state_.nowListIndex);
    filList->refresh();
    dirList_Change();
}

}  // namespace zubrik
