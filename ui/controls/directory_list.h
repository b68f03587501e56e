// SPDX-License-Identifier: MIT
#pragma once

#include <QListWidget>
#include <QTimer>

#include <memory>
#include <vector>

#include "platform/files/listing.h"
#include "ui/controls/listing_worker.h"

namespace zubrik {

// The open folder with its parent folders above it, the root first, and its subfolders below
// it, sorted by name; each line is indented one step deeper than the one it lies in. A
// double-click or Enter on a line opens that folder. Each line's full path is its item's
// Qt::UserRole data, as the path's bytes. Subfolders made or removed there from outside come
// and go within a moment, the line the user is on kept.
class DirectoryList : public QListWidget {
    Q_OBJECT
public:
    DirectoryList(FolderSource& folders, QWidget* parent = nullptr);

    // Path of the open folder, cleaned and absolute ('/' separators); empty until a folder is
    // opened.
    FileName path() const;
    // Opens a folder. False, with nothing changed, when it cannot be opened. Raises changed()
    // when the open folder is a different one afterwards; opening the same one re-reads it.
    bool setPath(const FileName& path);
    // Reads the open folder's subfolders again, keeping the line the user is on (F5).
    void reread(Listing how = Listing::Wait);
    // Subfolders read again for a change are still to come from the worker.
    bool isListing() const { return awaited_; }

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openLine(QListWidgetItem* item);
    void fill(const FileName& folder, const std::vector<FileName>& subfolders);
    // The subfolders sorted as shown; false when the folder cannot be listed. Callable on any
    // thread.
    static bool listSubfolders(FolderSource& folders, const FileName& folder,
                               std::vector<FileName>& subfolders);
    void watchFolder();
    // Shows the open folder's subfolders read again, the line the user is on kept.
    void showFollowed(const std::vector<FileName>& subfolders);
    // Takes what the worker handed over (called queued, by name, from the worker).
    Q_INVOKABLE void takeListing();

    FolderSource& folders_;
    FileName path_;
    std::unique_ptr<FolderWatch> watch_;  // none where the folder cannot be watched: F5 only
    QTimer followTimer_;                  // a burst of changes, read once
    bool awaited_ = false;
    quint64 ticket_ = 0;  // the latest reading asked for; an older one that comes is dropped
    struct Handed {
        quint64 ticket = 0;
        bool listed = false;
        std::vector<FileName> subfolders;
    };
    Handover<Handed> handed_;
    // Last: it waits for a running job before the rest of the list goes.
    ListingWorker worker_;
};

}  // namespace zubrik
