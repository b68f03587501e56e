// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QMainWindow>

#include <array>
#include <optional>

#include "platform/files/file_system.h"
#include "platform/pictures/picture_decoder.h"
#include "platform/user_interaction.h"
#include "previews/burst_survey.h"
#include "previews/shown_picture.h"
#include "sorting/slot_set_file.h"
#include "sorting/sorting_session.h"
#include "ui/main/main_window_state.h"
#include "ui/main/messages.h"
#include "work/all_idle.h"
#include "work/work_queue.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zubrik {

class ClickLabel;
class ElidedLabel;
class DirectoryList;
class DriveList;
class FileList;
class LargeView;
class PictureBox;
class SlotCue;
class ViewLegend;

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
//   form1_slot_sets.cpp  the slots' folders saved to a file and opened from one
//   form1_sorting.cpp  transfer, undo, the keys, the slot cues and the status line
//   form1_drops.cpp    folders dropped on the slots from a file manager
//   form1_watch.cpp    the lists following their folder, and F5
//   form1_view.cpp     the large view and the loupe
//   form1_companions_option.cpp  the option that sends RAW and XMP files with their picture
//   form1_view_aids.cpp  the window's facts, marks, slots and queue over the large view
//   form1_bursts.cpp   the sharpness of the picture on screen and the sharpest frame of a burst
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    Form1(FileSystem& files, PictureDecoder& pictures, UserInteraction& user,
          QWidget* parent = nullptr);
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    MainWindowState& state() { return state_; }
    SortingSession& session() { return session_; }
    PreviewCache& previews() { return shownPicture_.cache(); }
    const MainWindowState& state() const { return state_; }
    QLineEdit* sendFname(int index) const { return SendFname[index]; }
    QLineEdit* folderName(int index) const { return FolderName[index]; }
    // Nothing is on its way: no transfer queued or running, its result shown, the selected
    // picture on screen (or its message given), the slots' folders and the lists read, and
    // nothing of the folder dialog's, if open. Decodes ahead do not count: nobody waits for them.
    bool settled() const { return rooms_.idle(); }
    // The rooms that make up settled(), which says when the last of them became idle.
    const AllIdle& rooms() const { return rooms_; }

    // Handlers.
    void Form_Load();
    void cmdExit_Click();
    void M_F_End_Click();
    void Label1_Click();
    void Label2_Click();
    void DrvList_Change();
    void dirList_Change();
    // A folder asked to be opened could not be.
    void dirList_OpenFailed(quint64 request);
    void filList_Click();
    void SendCmd_Click(int Index);
    void CopyCmd_Click(int Index);
    void M_Edit_Undo_Click();
    // Ask for the file (a file dialog), then save or open the slot set there.
    void M_F_SaveSlots_Click();
    void M_F_OpenSlots_Click();
    // The same for a file already named: the five slots' folders written to it, or the slots
    // set from it as the folder dialog's OK sets one. The file is read and written, and the
    // folders looked at, on a worker; the status line says how it went.
    void saveSlotSet(const FileName& file);
    void openSlotSet(const FileName& file);
    // Stops the running copy and drops the waiting transfers.
    void cancelTransfers();

    // Opens the large view on this window's screen, showing the selected file.
    void openLargeView();
    // If the large view is open, shows the file list's selected file in it (and the status
    // line): called at the end of every preview.
    void showInLargeView();
    // The line `delta` lines from `file`'s is selected and shown, as compare asks.
    void showLineInLargeView(const FileName& file, int delta);
    LargeView* largeViewWindow() const { return largeView; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // form1.cpp
    // What settled() waits for: each room that works in the background, and how it says that
    // it became idle. A new room joins there. The results' messages are told within the
    // transfer queue's hand-back, so the session is not idle while one is open.
    void gatherRooms();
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
    void buildStatusArea();

    // form1_edit_options.cpp
    // The edit menu's options, off at start: each switches the session's.
    void addNumberAfterNameOption();
    void addSkipSameContentOption();

    // form1_companions_option.cpp
    void buildCompanionsOption();

    // form1_marks.cpp
    void buildSentCounts();
    // The slots the picture went to this run, in order.
    QList<int> slotsSentTo(const FileName& sourcePath) const;
    void noteSent(const FileName& sourcePath, int slot, const FileName& folder,
                  const QString& with = {});
    // Where the picture went this run, each slot with its folder, for its mark's tooltip.
    QString sentDetail(const FileName& sourcePath) const;
    // An undo took the newest transfer of the picture back.
    void forgetSent(const FileName& sourcePath);
    void showSentMarks(const FileName& sourcePath);

    // form1_source.cpp
    // Shows the open folder in the file list with the line selected (a shorter list's last
    // line) and previews it, as a folder change and the end of a transfer both do.
    void showFolderAtLine(int line);
    // The same once the open folder is read again, after a transfer or an undo changed it.
    void relistFolderAtLine(int line);
    // The open folder read again, the selected picture kept selected (and shown) if it is
    // still there, else the line at its place shown.
    void relistKeepingSelection();
    // Asks for the selected picture; it is shown when it arrives (previewArrived).
    void ShowPreview();
    // The picture asked for, or its fault, or the picture on screen again for a file changed.
    void previewArrived(const FileName& path, const PreviewScale& scale, const Preview& picture);
    // Starts decoding the pictures the next key or transfer may show.
    // The files of the lines the next action may show (linesAhead), likeliest first.
    std::vector<FileName> namesAhead() const;
    void decodePicturesAhead(const PreviewScale& scale);

    // The lines of a folder just opened are there: the remembered line is selected and
    // previewed, or, at start-up, nothing, or the picture an undo brought back.
    void filList_Listed();
    // The line of the picture an undo brought back, the remembered line when it is not listed.
    int restoredLine(const FileName& name) const;

    // form1_watch.cpp
    // Before connectHandlers: a folder opened has its files listed on the worker before
    // dirList_Change looks at them.
    void connectFolderWatch();
    // The file list read its folder again for a change from outside.
    void filList_ChangedOutside(bool selectedGone);
    // form1_view.cpp
    // The view menu, and the preview's double-click and loupe.
    void buildLargeView();
    // The files the large view's next key or transfer is likeliest to show, likeliest first.
    std::vector<FileName> namesAheadOfLargeView() const;
    // form1_view_aids.cpp
    // What the window shows beside its picture, over the large view too: the facts, the
    // picture's marks, the keys' slot folders and the queue.
    void showAidsInLargeView();

    // form1_bursts.cpp
    void connectBursts();
    // The lines around the selected one are surveyed for bursts.
    void surveyBursts();
    // The facts line (and the large view's) of the picture on screen, with what the survey
    // found of it; empty for none.
    void showFacts(const FileName& file, const PictureFacts& facts);
    void showBurstFindings();

    // form1_slot_sets.cpp
    void buildSlotSetMenu();
    void connectSlotSets();
    void showSlotSetOpened(const FileName& file, const OpenedSlotSet& opened);

    // form1_slots.cpp
    // Writes a slot's folder into its two boxes, or the marks of a slot without one.
    void showSlotFolder(int slot);
    void applyModeCaptions(bool move);

    // form1_sorting.cpp
    void connectSortingAids();

    // form1_drops.cpp: a folder dropped on a slot becomes its folder.
    void acceptFolderDrops();
    // `after` follows the line: what more there is to say about where the list stands.
    void showTransferStatus(const TransferRequest& request, const TransferOutcome& outcome,
                            const QString& after = {});
    void showUndoStatus(const UndoOutcome& outcome);
    // Shows on each slot what its button would do with the previewed picture.
    void showClashForecast();
    // Selects and previews the picture an undo brought back.
    void selectRestored(const HistoryEntry& entry);
    // The same in the folder open now, read again.
    void showRestoredHere(const FileName& name);
    void updateUndoAction();
    // Results are shown one at a time: a message box of one must not open another's.
    void transferFinished(const QueuedTransfer& transfer, const TransferOutcome& outcome);
    void undoFinished(const UndoOutcome& outcome);
    void showResults();
    void showTransferResult(const QueuedTransfer& transfer, const TransferOutcome& outcome);
    void showUndoResult(const UndoOutcome& outcome);
    // Line `line` of the list as it stands (its last in a shorter list) selected and
    // previewed, unless it is the picture asked for already; that one is looked at again if
    // the folder was read again.
    void showLine(int line, bool folderReadAgain);
    // The result of the transfer that was running when the transfers were stopped.
    void showStoppedResult(const QueuedTransfer& transfer, const TransferOutcome& outcome);
    // A transfer key pressed before the picture is on screen: refused where the eye is, with
    // the desktop's beep.
    void refuseUnseenPicture();
    // The faulty picture's message, once the transfers asked before it have told theirs.
    void tellFaultyPicture();
    // A line taken out of the list for a move that did not happen comes back.
    void putLineBack(const TransferRequest& request);
    // The queue's line in the status bar: how many are running or waiting, and how much.
    void showQueueStatus();
    void abandonTransfers();

    UserInteraction& user_;
    Messages messages_;  // every message box of the window goes through it
    FileSystem& files_;
    PictureDecoder& pictures_;
    MainWindowState state_;
    // A slot at the source folder takes its names from the file list's readings.
    FolderNamesFeed namesFeed_;
    SortingSession session_;

    QMenu* M_F = nullptr;
    QAction* M_F_End = nullptr;
    QAction* M_F_OpenSlots = nullptr;
    QAction* M_F_SaveSlots = nullptr;
    QMenu* M_Edit = nullptr;
    QAction* M_Edit_Undo = nullptr;
    QAction* M_Edit_NumberAfterName = nullptr;
    QAction* M_Edit_Companions = nullptr;  // RAW and XMP files go with their picture
    QAction* M_Edit_SkipSameContent = nullptr;
    QMenu* M_View = nullptr;
    QAction* M_View_Large = nullptr;
    LargeView* largeView = nullptr;
    // The file the large view was last given, so that it is not decoded again for nothing.
    struct ShownInLargeView {
        FileName file;
        FileIdentity identity;
        QString facts;  // its facts line, kept while the next picture is on its way
    };
    ShownInLargeView shownInLargeView_;
    ViewLegend* viewLegend = nullptr;  // over the large view, made with its first aids
    // The direction the large view was last stepped in, and whether its last act was a step.
    int largeViewStep_ = 1;
    bool largeViewStepped_ = false;
    ElidedLabel* statusLine = nullptr;
    ElidedLabel* forecastLine = nullptr;
    ElidedLabel* factsLine = nullptr;  // the previewed picture's facts
    ElidedLabel* queueLine = nullptr;
    QProgressBar* queueProgress = nullptr;
    QPushButton* queueCancel = nullptr;
    QTimer* queueTimer = nullptr;     // refreshes the queue's line while it runs
    QLabel* previewNotice = nullptr;  // over the preview box: a key refused, and why
    QLabel* thumbnailMark = nullptr;  // over the picture while it is the camera's thumbnail
    QTimer* previewNoticeTimer = nullptr;
    std::array<SlotCue*, kSlotCount> CopyCue{};
    std::array<QLabel*, kSlotCount> SentCount{};  // how many pictures went to each slot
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
    // What the lines of a folder being opened select when they come, when it is not the
    // remembered line.
    struct OnListed {
        quint64 request = 0;  // the folder list's open
        FileName folder;
        FileName restored;       // the picture an undo brought back
        bool restoring = false;  // else start-up: nothing is selected
    };
    std::optional<OnListed> onListed_;
    // The line to show once the file list has been read again after a failed undo.
    std::optional<int> lineAfterReread_;
    // The picture shown is faulty and its message waits for the transfers asked before it.
    bool faultyMessageWaiting_ = false;
    // What the status line says of the picture shown (damaged, cut short), while it says so.
    QString pictureNote_;
    // Finished transfers and undos not shown yet, oldest first; a result's message box may
    // be open while the next arrives.
    struct Result {
        bool undo = false;
        QueuedTransfer transfer;
        TransferOutcome transferred;
        UndoOutcome undone;
    };
    std::vector<Result> results_;
    bool showingResult_ = false;
    // What the window was at when it queued each transfer not yet ended.
    struct AskedTransfer {
        // The file selected right after: the user is still there if it is still selected when
        // the transfer ends.
        FileName selectedAfter;
        bool onLastLine = false;  // asked for on the list's last line: its result says so
    };
    QHash<int, AskedTransfer> asked_;
    int stoppingTransfer_ = 0;  // the running transfer told to stop, until its result comes
    // Every picture sent this run, its slot and the folder it went to, oldest first.
    struct SentPicture {
        FileName source;
        int slot = 0;
        FileName folder;
        QString with;  // its companions, as the status line said them
    };
    std::vector<SentPicture> sent_;
    std::int64_t queuedBytes_ = 0;             // asked for since the queue was last empty
    qint64 queueBusySince_ = 0;                // ms since epoch; 0 while empty
    WorkQueue slotSetWork_{Waiting::InOrder};  // slot sets saved and opened, one at a time
    FileName lastSlotSet_;                     // where the file dialogs open
    // It waits for its decodes before anything else of the window goes but the rooms below.
    ShownPicture shownPicture_;
    // The bursts around the selected line; the file the facts line is of, and its facts.
    BurstSurvey bursts_;
    FileName factsFile_;
    PictureFacts factsShown_;
    // Last, so first to go: no room's signal reaches it while the rooms go.
    AllIdle rooms_;
};

}  // namespace zubrik
