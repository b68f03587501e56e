#include "ui/folder_dialog/form2.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/file_names.h"
#include "ui/app_icon.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/fonts.h"
#include "ui/main/form1.h"

namespace zubrik {

Form2::Form2(Platform& platform, Form1& owner)
    : QDialog(&owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      platform_(platform),
      owner_(owner) {
    buildControls();
    Form_Load();
    connect(DrvList2, &DriveList::changed, this, &Form2::DrvList2_Change);
    connect(CmdOk2, &QPushButton::clicked, this, &Form2::CmdOk2_Click);
    connect(CmdCancel2, &QPushButton::clicked, this, &Form2::CmdCancel2_Click);
    DrvList2->setFocus();
}

void Form2::buildControls() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("ｺﾋﾟｰ先ﾌｫﾙﾀﾞの指定"));
    setWindowIcon(appIcon());
    setModal(true);
    // The client area's place on the screen, wherever the main window is.
    setGeometry(124, 106, 312, 237);

    DrvList2 = new DriveList(platform_, this);
    DrvList2->setObjectName(QStringLiteral("DrvList2"));
    DrvList2->setGeometry(8, 8, 217, 20);
    dirList2 = new DirectoryList(platform_, this);
    dirList2->setObjectName(QStringLiteral("dirList2"));
    dirList2->setGeometry(8, 32, 217, 174);
    CmdOk2 = new QPushButton(QStringLiteral("OK"), this);
    CmdOk2->setObjectName(QStringLiteral("CmdOk2"));
    CmdOk2->setGeometry(232, 8, 73, 25);
    CmdCancel2 = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel2->setObjectName(QStringLiteral("CmdCancel2"));
    CmdCancel2->setGeometry(232, 40, 73, 25);
    Comment = new QLabel(QStringLiteral("ﾀﾞﾌﾞﾙｸﾘｯｸにより開いているﾌｫﾙﾀﾞが対象となります"), this);
    Comment->setObjectName(QStringLiteral("Comment"));
    Comment->setGeometry(8, 216, 297, 17);

    // Neither button is a default or cancel button: Enter and Esc do nothing here.
    for (QPushButton* button : {CmdOk2, CmdCancel2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QWidget::setTabOrder(DrvList2, dirList2);
    QWidget::setTabOrder(dirList2, CmdOk2);
    QWidget::setTabOrder(CmdOk2, CmdCancel2);
}

void Form2::Form_Load() {
    const int slot = owner_.state().nowIndex;
    if (owner_.state().slotHasFolder[slot]) {
        // A slot whose folder has gone opens at the nearest folder that is still there.
        QString folder = QDir::cleanPath(owner_.state().slotFolder[slot]);
        while (!dirList2->setPath(folder)) {
            const QString parent = QDir::cleanPath(folder + QStringLiteral("/.."));
            if (parent == folder) {
                break;
            }
            folder = parent;
        }
    }
    if (dirList2->path().isEmpty()) {
        dirList2->setPath(currentFolder());
    }
    DrvList2->setDrive(dirList2->path());
}

void Form2::DrvList2_Change() {
    if (!dirList2->setPath(DrvList2->drive())) {
        DrvList2->setDrive(dirList2->path());
    }
}

void Form2::CmdOk2_Click() {
    const QString path = dirList2->path();
    // A file-system root is shown whole; any other folder by its last name.
    const QString lastFolder = QDir(path).isRoot() ? path : QDir(path).dirName();
    const int slot = owner_.state().nowIndex;
    QLineEdit* sendFname = owner_.sendFname(slot);
    QLineEdit* folderName = owner_.folderName(slot);
    sendFname->setFont(slotFont(false, false));
    sendFname->setText(shownName(path));
    folderName->setFont(slotFont(false, true));
    folderName->setText(shownName(lastFolder));
    owner_.state().slotHasFolder[slot] = true;
    owner_.state().slotFolder[slot] = path;
    accept();
}

void Form2::CmdCancel2_Click() { reject(); }

void Form2::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace zubrik
