#pragma once

#include <QMainWindow>

#include <array>

#include "platform/files/file_system.h"
#include "platform/pictures/picture_decoder.h"
#include "platform/user_interaction.h"
#include "sorting/sorting_session.h"
#include "ui/main/main_window_state.h"
#include "ui/main/preview_cache.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace zubrik {

class ClickLabel;
class DirectoryList;
class DriveList;
class FileList;
class LargeView;
class PictureBox;

// The main window: widgets and their wiring. What the user sorts with, the options, the
// remembered line, the slots' folders and the undo history, is the session's; the window shows
// it and passes the user's acts on. Handlers keep the names of their control and event; each
// control's objectName is its name, array elements written "CopyCmd(0)" and so on.
//
// Where it lives:
//   form1.cpp          construction, start-up (Form_Load), the wiring, and the exits
//   form1_layout.cpp   the controls built and placed, with the edit menu, cues and status line
//   form1_source.cpp   the drive, folder and file lists, and the preview
//   form1_slots.cpp    the slots, the folder dialog, and the two options' labels
//   form1_sorting.cpp  transfer, undo, the keys, the slot cues and the status line
//   form1_view.cpp     the large view and the loupe
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    Form1(FileSystem& files, PictureDecoder& pictures, UserInteraction& user,
          QWidget* parent = nullptr);

    MainWindowState& state() { return state_; }
    SortingSession& session() { return session_; }
    PreviewCache& previews() { return previews_; }
    const MainWindowState& state() const { return state_; }
    QLineEdit* sendFname(int index) const { return SendFname[index]; }
    QLineEdit* folderName(int index) const { return FolderName[index]; }

    // Handlers.
    void Form_Load();
    void cmdExit_Click();
    void M_F_End_Click();
    void Label1_Click();
    void Label2_Click();
    void DrvList_Change();
    void dirList_Change();
    void filList_Click();
    void SendCmd_Click(int Index);
    void CopyCmd_Click(int Index);
    void M_Edit_Undo_Click();

    // Opens the large view on this window's screen, showing the selected file.
    void openLargeView();
    // If the large view is open, shows the file list's selected file in it (and the status
    // line): called at the end of every preview.
    void showInLargeView();
    LargeView* largeViewWindow() const { return largeView; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // form1.cpp
    // The check boxes switch the session's options, however they are changed.
    void connectOptions();
    void connectHandlers();
    void openAtCurrentFolder();

    // form1_layout.cpp
    void buildControls();
    void buildSlot(int index, QWidget* client);
    void buildTabOrder();
    // The additions around the described window: the edit menu, the slot cues and the status
    // line.
    void buildSortingAids();

    // form1_source.cpp
    // Shows the open folder in the file list with the line selected (a shorter list's last
    // line) and previews it, as a folder change and the end of a transfer both do.
    void showFolderAtLine(int line);
    // The same once the open folder is read again, after a transfer or an undo changed it.
    void relistFolderAtLine(int line);
    void ShowPreview();
    // Starts decoding the pictures the next key or transfer may show.
    void decodePicturesAhead(const PreviewScale& scale);

    // form1_view.cpp
    // The view menu, and the preview's double-click and loupe.
    void buildLargeView();

    // form1_slots.cpp
    // Writes a slot's folder into its two boxes.
    void showSlotFolder(int slot);
    void applyModeCaptions(bool move);

    // form1_sorting.cpp
    void connectSortingAids();
    void showTransferStatus(const TransferRequest& request, const TransferOutcome& outcome);
    void showUndoStatus(const UndoOutcome& outcome);
    // Shows on each slot what its button would do with the previewed picture.
    void showClashForecast();
    // The file under the previewed name is another than the one decoded for the preview.
    bool previewReplaced();
    // Selects and previews the picture an undo brought back.
    void selectRestored(const HistoryEntry& entry);
    void updateUndoAction();

    UserInteraction& user_;
    FileSystem& files_;
    PictureDecoder& pictures_;
    MainWindowState state_;
    SortingSession session_;

    QMenu* M_F = nullptr;
    QAction* M_F_End = nullptr;
    QMenu* M_Edit = nullptr;
    QAction* M_Edit_Undo = nullptr;
    QMenu* M_View = nullptr;
    QAction* M_View_Large = nullptr;
    LargeView* largeView = nullptr;
    // The file the large view was last given, so that it is not decoded again for nothing.
    struct ShownInLargeView {
        FileName file;
        FileIdentity identity;
    };
    ShownInLargeView shownInLargeView_;
    QLabel* statusLine = nullptr;
    QLabel* forecastLine = nullptr;
    std::array<QLabel*, kSlotCount> CopyCue{};
    DriveList* drvList = nullptr;
    DirectoryList* dirList = nullptr;
    FileList* filList = nullptr;
    QGroupBox* Frame2 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    ClickLabel* Label1 = nullptr;
    ClickLabel* Label2 = nullptr;
    QPushButton* cmdExit = nullptr;
    PictureBox* Picture1 = nullptr;
    PictureBox* Image1 = nullptr;
    std::array<QGroupBox*, kSlotCount> Frame1{};
    std::array<QPushButton*, kSlotCount> SendCmd{};
    std::array<QLineEdit*, kSlotCount> SendFname{};
    std::array<QLineEdit*, kSlotCount> FolderName{};
    std::array<QPushButton*, kSlotCount> CopyCmd{};
    // Last: it waits for its decodes before anything else of the window goes.
    PreviewCache previews_;
};

}  // namespace zubrik
