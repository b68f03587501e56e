// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <optional>
#include <vector>

#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "work/all_idle.h"
#include "work/work_queue.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zubrik {

class DirectoryList;
class DriveList;

// The destination folder dialog: made for one use, it opens at the slot's folder (if it has
// one) and, on OK, holds the folder that is open in its list for the main window to take. OK
// without a folder that can be opened now chooses nothing and leaves the dialog open. The folder
// is looked at on the list's worker: OK is answered once it has been read.
class Form2 : public QDialog {
    Q_OBJECT
public:
    Form2(FileSystem& files, QWidget* parent, const std::optional<FileName>& slotFolder);

    // The folder chosen with OK; empty after Cancel or closing.
    const std::optional<FileName>& chosenFolder() const { return chosenFolder_; }

    void Form_Load();
    void DrvList2_Change();
    void CmdOk2_Click();
    void CmdCancel2_Click();
    // Enter in the path field: the path typed or pasted there is opened in the list.
    void txtPath2_Enter();
    // Asks for a name and makes a folder of it in the open one, then opens it.
    void CmdNewFolder2_Click();
    // The same for a name already given.
    void makeFolderNamed(const QString& name);
    // Its lists and the folders being made: idle once nothing is being read or made.
    const AllIdle& rooms() const { return rooms_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    // form2_typed.cpp: the path field and the new folder button.
    void buildTypedControls();
    void connectTypedControls();
    // Says why a path or a name was refused; empty: says nothing.
    void showNote(const QString& text);
    // The list's answer to an open: the typed path's is said.
    void typedPathAnswered(quint64 request, bool opened);
    // The folder and its parents, nearest first: what the list opens when the folder may have
    // gone.
    static std::vector<FileName> withParents(const FileName& path);
    // Says that the folder OK was given has gone; off once the user opens a folder.
    void showFolderGone(bool gone);
    // The answers of the folder list to an open: OK waits for them.
    void dirList2_Opened(quint64 request);
    void dirList2_OpenFailed(quint64 request);
    // The open folder, read just now, is the one chosen.
    void takeOpenFolder();

    FileSystem& files_;
    std::optional<FileName> slotFolder_;
    std::optional<FileName> chosenFolder_;
    DriveList* DrvList2 = nullptr;
    DirectoryList* dirList2 = nullptr;
    QPushButton* CmdOk2 = nullptr;
    QPushButton* CmdCancel2 = nullptr;
    QLabel* Comment = nullptr;
    QLabel* GoneNote = nullptr;
    QLineEdit* txtPath2 = nullptr;
    QPushButton* CmdNewFolder2 = nullptr;
    QLabel* Note2 = nullptr;
    quint64 typedRequest_ = 0;  // the typed path being opened
    // The list shows the nearest parent of a folder gone at OK; OK takes it only once the
    // user has opened it.
    bool folderGone_ = false;
    // OK was clicked and waits for the list: for the open folder read again (okCheck_, of
    // okFolder_) or for the folder the user was opening.
    bool okWaiting_ = false;
    quint64 okCheck_ = 0;
    quint64 startRequest_ = 0;  // the folder the dialog opens at
    FileName okFolder_;
    WorkQueue folderWork_{Waiting::InOrder};  // new folders made, one at a time
    AllIdle rooms_;  // last, so first to go: no room's signal reaches it while the rooms go
};

}  // namespace zubrik
