// SPDX-License-Identifier: MIT
#pragma once

#include <QListWidget>

#include <vector>

#include "platform/files/listing.h"

namespace zubrik {

// The open folder with its parent folders above it, the root first, and its subfolders below
// it, sorted by name; each line is indented one step deeper than the one it lies in. A
// double-click or Enter on a line opens that folder. Each line's full path is its item's
// Qt::UserRole data, as the path's bytes.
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

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openLine(QListWidgetItem* item);
    void fill(const FileName& folder, const std::vector<FileName>& subfolders);

    FolderSource& folders_;
    FileName path_;
};

}  // namespace zubrik
