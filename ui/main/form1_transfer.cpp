// The transfer command: the selected file into a slot's folder, then on to the next file.
#include <QCheckBox>
#include <QLineEdit>

#include "core/numbering.h"
#include "platform/file_names.h"
#include "ui/check_value.h"
#include "ui/controls/file_list.h"
#include "ui/error_text.h"
#include "ui/main/form1.h"
#include "ui/paths.h"

namespace zubrik {

namespace {

QString failureText(const QString& what, ErrorNumber error) {
    return QStringLiteral("%1（%2）").arg(what, reasonText(error));
}

}  // namespace

void Form1::CopyCmd_Click(int Index) {
    if (!state_.picLoaded || !state_.slotHasFolder[Index] || filList->fileName().isEmpty()) {
        return;
    }
    const QString name = filList->fileName();
    const QString folder = state_.slotFolder[Index];
    const QString srcPath = joinPath(filList->path(), name);
    const bool overwrite = checkValue(*Check2) == 1;
    const bool move = checkValue(*Check1) == 1;

    QString dstPath = joinPath(folder, name);
    int number = -1;  // the sequence number in dstPath; -1 while it is the file's own name
    if (!overwrite && platform_.exists(dstPath)) {
        if (!numberTarget(name, folder, dstPath, number)) {
            return;
        }
    }

    // A file is never copied onto itself, nor deleted because its "copy" stands where it is.
    if (!platform_.isSameFile(srcPath, dstPath)) {
        transfer(srcPath, dstPath, name, folder, number, move, overwrite);
    }

    if (!move) {
        state_.nowListIndex = filList->listIndex() + 1;
        if (state_.nowListIndex >= filList->listCount()) {
            state_.nowListIndex = filList->listCount() - 1;
        }
    }
    filList->refresh();
    dirList_Change();
}

bool Form1::numberTarget(const QString& name, const QString& folder, QString& dstPath,
                         int& number) {
    NumberingLimits limits;
    limits.digits = state_.SeqLength;
    // Numbered on the name's bytes, so that digits are added to exactly the bytes listed.
    limits.dot = bytesOfName(state_.dot).toStdString();
    const NumberedTarget target = numberedTarget(
        bytesOfName(name).toStdString(), bytesOfName(folder).toStdString(),
        [this](const std::string& path) { return platform_.exists(nameFromBytes(path)); }, limits,
        number);
    if (target.exhausted) {
        // Nothing has been touched yet, so ending here leaves every file as it was.
        platform_.messageBox(this, QStringLiteral("自動採番の連番超過です"));
        platform_.end();
        return false;
    }
    dstPath = nameFromBytes(target.path);
    number = target.number;
    return true;
}

void Form1::transfer(const QString& srcPath, QString dstPath, const QString& name,
                     const QString& folder, int number, bool move, bool overwrite) {
    const ErrorNumber cleared = platform_.clearAttributes(dstPath);
    if (cleared != ErrorNumber::Success && cleared != ErrorNumber::FileNotFound) {
        platform_.messageBox(this, QStringLiteral("属性変更エラー"));
    }
    const QString clearedPath = dstPath;
    // When numbering, a name that was free when checked may be taken before the file gets
    // there; it is never replaced, the next number is taken instead. An overwrite is told
    // FileAlreadyExists for another picture whose name differs in letter case only (on a
    // memory card): that one is numbered as well.
    const ReplaceMode mode = overwrite ? ReplaceMode::Replace : ReplaceMode::NeverReplace;
    ErrorNumber result = ErrorNumber::Success;
    for (;;) {
        result = move ? platform_.moveFile(srcPath, dstPath, mode)
                      : platform_.copyFile(srcPath, dstPath, mode);
        if (result != ErrorNumber::FileAlreadyExists) {
            break;
        }
        if (!numberTarget(name, folder, dstPath, number)) {
            return;
        }
    }
    // The old target keeps its own bits unless the transfer replaced it.
    platform_.restoreAttributes(clearedPath);
    if (result == ErrorNumber::SourceNotDeleted) {
        platform_.messageBox(this, QStringLiteral("元ファイルを削除できませんでした"));
    } else if (result != ErrorNumber::Success) {
        platform_.messageBox(this, failureText(move ? QStringLiteral("移動に失敗しました")
                                                    : QStringLiteral("コピーに失敗しました"),
                                               result));
    }
}

}  // namespace zubrik
