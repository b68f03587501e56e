#pragma once

#include <QListWidget>

#include "platform/platform.h"

namespace zubrik {

// The files of one folder that match a pattern such as "*.gif;*.jpg;*.bmp" (case ignored),
// sorted by name, hidden files left out, single selection. clicked() is raised when the user
// selects a line by mouse or arrow keys; a selection made from code raises nothing.
class FileList : public QListWidget {
    Q_OBJECT
public:
    FileList(Platform& platform, QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Lists the folder anew; nothing is selected afterwards.
    void setPath(const QString& path);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);

    // Name of the selected file, empty when none is selected.
    QString fileName() const;
    // Selected line counted from 0, -1 when none.
    int listIndex() const;
    int listCount() const;
    bool selected(int line) const;
    // Selects or deselects a line without raising clicked().
    void setSelected(int line, bool on);
    // Re-reads the folder.
    void refresh();

signals:
    void clicked();

private:
    Platform& platform_;
    QString path_;
    QString pattern_;
};

}  // namespace zubrik
