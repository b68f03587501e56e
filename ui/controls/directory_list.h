// SPDX-License-Identifier: MIT
#pragma once

#include <QListWidget>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "folders/listing.h"
#include "platform/files/listing.h"
#include "work/work_queue.h"

namespace zubrik {

// The open folder with its parent folders above it, the root first, and its subfolders below
// it, sorted by name; each line is indented one step deeper than the one it lies in. A
// double-click or Enter on a line opens that folder, read on the list's worker so that a slow
// volume holds nothing up. Each line's full path is its item's Qt::UserRole data, as the path's
// bytes. Subfolders made or removed there from outside come and go within a moment, the line
// the user is on kept.
class DirectoryList : public QListWidget {
    Q_OBJECT
public:
    DirectoryList(FolderSource& folders, QWidget* parent = nullptr);

    // Path of the open folder, cleaned and absolute ('/' separators); empty until a folder is
    // opened.
    FileName path() const;
    // Opens a folder here and now. False, with nothing changed, when it cannot be opened.
    // Raises changed() when the open folder is a different one afterwards; opening the same
    // one re-reads it. Whatever the worker still reads is dropped.
    bool setPath(const FileName& path);
    // Opens the first of the folders that can be opened (empty ones skipped), read on the
    // worker: its lines and changed() come as setPath's do once it has been read, then
    // opened(); when none can be opened, openFailed() with nothing changed. A newer open or
    // setPath supersedes one still reading, whose signals then never come. Returns the number
    // that the two signals carry.
    quint64 open(const std::vector<FileName>& folders);
    quint64 open(const FileName& folder) { return open(std::vector<FileName>{folder}); }
    // Reads the open folder's subfolders again, keeping the line the user is on (F5). A
    // folder being opened meanwhile is left to come: its lines will be fresher.
    void reread(Listing how = Listing::Wait);
    // A folder being opened, or the open folder's subfolders read again, is still to come
    // from the worker.
    bool isListing() const { return awaited_ != Awaited::Nothing; }
    // A folder being opened is still to come.
    bool isOpening() const { return awaited_ == Awaited::Open; }

signals:
    void changed();
    // The answers to open(), by its number: the folder is open and shown, or none could be.
    void opened(quint64 request);
    void openFailed(quint64 request);
    // What the worker was reading is in, or was superseded by a reading here: isListing()
    // turned false.
    void listingDone();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openLine(QListWidgetItem* item);
    void fill(const FileName& folder, const std::vector<FileName>& subfolders);
    // Cleaned and made absolute against the process's current folder.
    static FileName absolute(const FileName& path);
    // Shows a folder just read as the open one, raising changed() when it is another one.
    // From then on it is followed by the watch set before it was read.
    void showOpened(const FileName& folder, const std::vector<FileName>& subfolders,
                    std::unique_ptr<FolderWatch> watch);
    // The subfolders sorted as shown; false when the folder cannot be listed. Callable on any
    // thread.
    static bool listSubfolders(FolderSource& folders, const FileName& folder,
                               std::vector<FileName>& subfolders);
    // A watch of the folder, not started yet.
    std::unique_ptr<FolderWatch> watchOf(const FileName& folder);
    // Shows the open folder's subfolders read again, the line the user is on kept.
    void showFollowed(const std::vector<FileName>& subfolders);
    struct Handed;
    // Takes a reading from the worker.
    void takeListing(const Handed& handed);
    // Raises listingDone() if a reading was awaited and none is now.
    void tellListingDone(bool wasListing);

    FolderSource& folders_;
    FileName path_;
    std::unique_ptr<FolderWatch> watch_;        // none where the folder cannot be watched: F5 only
    std::function<void()> startWatch_ = [] {};  // the watch's starter, run before each reading
    // The watches of the folders the open under way tries, its own set before each is read.
    std::vector<std::unique_ptr<FolderWatch>> openWatches_;
    QTimer followTimer_;  // a burst of changes, read once
    // What a reading on the worker was asked for.
    enum class Awaited { Nothing, Open, Follow };
    Awaited awaited_ = Awaited::Nothing;
    quint64 ticket_ = 0;  // the latest reading asked for; an older one that comes is dropped
    struct Handed {
        quint64 ticket = 0;
        bool listed = false;
        FileName folder;        // of an open: the one of the folders asked for that was read
        std::size_t tried = 0;  // its place among them
        std::vector<FileName> subfolders;
    };
    // Only the latest reading matters. Last: it waits for a running job before the rest of the
    // list goes.
    WorkQueue worker_{Waiting::NewestWins};
};

}  // namespace zubrik
