// SPDX-License-Identifier: MIT
// Beside the described dialog: a field where a folder's path can be typed or pasted, and a
// button that makes a new folder in the open one. Both say in the dialog why they refuse.
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/controls/directory_list.h"
#include "ui/error_text.h"
#include "ui/folder_dialog/form2.h"

namespace zubrik {

namespace {

// Why a name typed for a new folder cannot be one; empty when it can be tried.
QString refusedFolderName(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("名前を入力してください");
    if (name.contains(QLatin1Char('/'))) return QStringLiteral("名前に / は使えません");
    // A NUL would end the name early at the system call.
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0))) {
        return QStringLiteral("この名前は使えません");
    }
    return {};
}

QString madeFolderRefusal(ErrorNumber error) {
    if (error == ErrorNumber::FileAlreadyExists) {
        return QStringLiteral("同じ名前のものが既にあります");
    }
    return QStringLiteral("フォルダを作れません（%1）").arg(reasonText(error));
}

}  // namespace

void Form2::buildTypedControls() {
    CmdNewFolder2 = new QPushButton(QStringLiteral("新しいﾌｫﾙﾀﾞ"), this);
    CmdNewFolder2->setObjectName(QStringLiteral("CmdNewFolder2"));
    CmdNewFolder2->setGeometry(232, 72, 73, 25);
    CmdNewFolder2->setToolTip(QStringLiteral("開いているフォルダの中に新しいフォルダを作ります"));
    CmdNewFolder2->setAutoDefault(false);
    CmdNewFolder2->setDefault(false);
    txtPath2 = new QLineEdit(this);
    txtPath2->setObjectName(QStringLiteral("txtPath2"));
    txtPath2->setGeometry(232, 104, 73, 22);
    txtPath2->setPlaceholderText(QStringLiteral("パス"));
    txtPath2->setToolTip(QStringLiteral("フォルダのパスを入力するか貼り付けて Enter"));
    Note2 = new QLabel(this);
    Note2->setObjectName(QStringLiteral("Note2"));
    Note2->setGeometry(GoneNote->geometry());
    Note2->setWordWrap(true);
    Note2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Note2->setPalette(GoneNote->palette());
    Note2->hide();
    QWidget::setTabOrder(CmdCancel2, txtPath2);
    QWidget::setTabOrder(txtPath2, CmdNewFolder2);
}

void Form2::connectTypedControls() {
    connect(txtPath2, &QLineEdit::returnPressed, this, &Form2::txtPath2_Enter);
    connect(CmdNewFolder2, &QPushButton::clicked, this, &Form2::CmdNewFolder2_Click);
}

void Form2::showNote(const QString& text) {
    Note2->setText(text);
    Note2->setVisible(!text.isEmpty());
    if (!text.isEmpty()) GoneNote->hide();
}

void Form2::txtPath2_Enter() {
    QString typed = txtPath2->text().trimmed();
    if (typed.isEmpty()) return;
    // "~" as a shell takes it; a path that does not start at the root, from the open folder.
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) {
        typed = QDir::homePath() + typed.mid(1);
    }
    FileName path = FileName::fromText(typed);
    if (!path.isAbsolute()) {
        const FileName from = dirList2->path().isEmpty() ? currentFolder() : dirList2->path();
        path = from.joined(path);
    }
    showNote({});
    typedRequest_ = dirList2->open(path.cleaned());
}

void Form2::typedPathAnswered(quint64 request, bool opened) {
    if (request == 0 || request != typedRequest_) return;
    typedRequest_ = 0;
    if (!opened) showNote(QStringLiteral("このパスはフォルダとして開けません"));
}

void Form2::CmdNewFolder2_Click() {
    if (dirList2->path().isEmpty()) {
        showNote(QStringLiteral("開いているフォルダがありません"));
        return;
    }
    bool given = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("新しいフォルダ"),
        QStringLiteral("%1 の中に作るフォルダの名前:").arg(dirList2->path().lastPart().shown()),
        QLineEdit::Normal, QString(), &given);
    if (given) makeFolderNamed(name);
}

void Form2::makeFolderNamed(const QString& name) {
    const FileName in = dirList2->path();
    if (in.isEmpty()) {
        showNote(QStringLiteral("開いているフォルダがありません"));
        return;
    }
    if (const QString refusal = refusedFolderName(name); !refusal.isEmpty()) {
        showNote(refusal);
        return;
    }
    showNote({});
    const FileName folder = in.joined(FileName::fromText(name));
    folderWork_.run<ErrorNumber>(
        [&files = files_, folder](const CancelToken&) { return files.makeFolder(folder); },
        [this, folder](ErrorNumber error) {
            if (error != ErrorNumber::Success) {
                showNote(madeFolderRefusal(error));
                return;
            }
            // Opened at once, so that OK takes it.
            dirList2->open(folder);
        });
}

}  // namespace zubrik
