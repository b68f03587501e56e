// SPDX-License-Identifier: MIT
#include "ui/error_text.h"

namespace zubrik {

QString reasonText(ErrorNumber error) {
    switch (error) {
        case ErrorNumber::Success:
            return {};
        case ErrorNumber::BadFileName:
            return QStringLiteral("ファイル名が長すぎるか、使えない名前です");
        case ErrorNumber::FileNotFound:
            return QStringLiteral("ファイルが見つかりません");
        case ErrorNumber::DeviceIo:
            return QStringLiteral("入出力エラーです");
        case ErrorNumber::FileAlreadyExists:
            return QStringLiteral("同じ名前のファイルが既にあります");
        case ErrorNumber::DiskFull:
            return QStringLiteral("ディスクの空き容量が足りません");
        case ErrorNumber::PermissionDenied:
            return QStringLiteral("書き込みが許可されていません");
        case ErrorNumber::DiskNotReady:
            return QStringLiteral("ドライブを開けません");
        case ErrorNumber::PathFileAccess:
            return QStringLiteral("ファイルにアクセスできません");
        case ErrorNumber::PathNotFound:
            return QStringLiteral("フォルダが見つかりません");
        case ErrorNumber::InvalidPicture:
            return QStringLiteral("画像として読めません");
        case ErrorNumber::TooLargeAtActualSize:
            return QStringLiteral("大きすぎるため等倍では表示できません");
        case ErrorNumber::SourceNotDeleted:
            return QStringLiteral("元ファイルを削除できませんでした");
        case ErrorNumber::NameRefused:
            return QStringLiteral("保存先のドライブではこの名前を使えません");
        case ErrorNumber::SourceChanged:
            return QStringLiteral("元ファイルを最後まで読めないか、読み取り中に変更されました");
        case ErrorNumber::OldFileNotKept:
            return QStringLiteral("元のファイルをごみ箱に残せないため上書きを中止しました");
        case ErrorNumber::FileChanged:
            return QStringLiteral("ファイルがその後に変わっています");
        case ErrorNumber::Cancelled:
            return QStringLiteral("中止しました");
    }
    return QStringLiteral("エラー番号 %1").arg(static_cast<int>(error));
}

}  // namespace zubrik
