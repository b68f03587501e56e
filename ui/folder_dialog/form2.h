#pragma once

#include <QDialog>

#include "platform/platform.h"

class QLabel;
class QPushButton;

namespace zubrik {

class DirectoryList;
class DriveList;
class Form1;

// The destination folder dialog: made for one use, it writes the folder that is open in its
// list into the main window's slot nowIndex on OK. OK without a folder that can be opened
// now changes no slot and leaves the dialog open.
class Form2 : public QDialog {
    Q_OBJECT
public:
    Form2(Platform& platform, Form1& owner);

    void Form_Load();
    void DrvList2_Change();
    void CmdOk2_Click();
    void CmdCancel2_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    // Opens the folder, or else its nearest parent that can be opened; nothing when none can.
    void openNearest(const QString& path);

    Platform& platform_;
    Form1& owner_;
    DriveList* DrvList2 = nullptr;
    DirectoryList* dirList2 = nullptr;
    QPushButton* CmdOk2 = nullptr;
    QPushButton* CmdCancel2 = nullptr;
    QLabel* Comment = nullptr;
};

}  // namespace zubrik
