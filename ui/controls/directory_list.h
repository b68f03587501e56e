#pragma once

#include <QListWidget>

#include "platform/platform.h"

namespace zubrik {

// The current folder with its parent folders above it and its subfolders below it. A
// double-click or Enter on a line opens that folder.
class DirectoryList : public QListWidget {
    Q_OBJECT
public:
    DirectoryList(Platform& platform, QWidget* parent = nullptr);

    // Native path of the open folder.
    QString path() const;
    // Opens a folder. False, with nothing changed, when it cannot be opened. Raises changed()
    // when the open folder is a different one afterwards.
    bool setPath(const QString& path);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openLine(QListWidgetItem* item);
    void fill(const QString& folder, const QStringList& subfolders);

    Platform& platform_;
    QString path_;
};

}  // namespace zubrik
