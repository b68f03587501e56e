// SPDX-License-Identifier: MIT
#pragma once

#include <QListWidget>
#include <QRegularExpression>

#include <vector>

#include "platform/files/listing.h"

namespace zubrik {

// The files of one folder that match a pattern such as "*.gif;*.jpg;*.bmp" (case ignored),
// sorted by name as shown (case ignored, ties by case), hidden files left out, single selection.
// clicked() is raised when the user selects a line by mouse or keys, including a click on the
// line already selected; a selection made from code raises nothing. A line shows its name as
// the user reads it (FileName::shown); fileName() is the name itself, its bytes kept.
class FileList : public QListWidget {
    Q_OBJECT
public:
    FileList(FolderSource& folders, QWidget* parent = nullptr);

    struct Line {
        FileName name;  // as listed
        QString text;   // as shown
        QString key;    // text with its case folded, made once: a large folder sorts by it
    };

    FileName path() const { return path_; }
    // Lists another folder; nothing is selected afterwards. A folder that cannot be listed
    // leaves the list empty. The folder already listed is kept as it is (see refresh).
    void setPath(const FileName& path);
    QString pattern() const { return pattern_; }
    // Wildcards separated by ";". Re-reads the folder when one is set.
    void setPattern(const QString& pattern);

    // Name of the selected file, empty when none is selected.
    FileName fileName() const;
    // Name of the file on a line, empty for a line out of range.
    FileName fileNameAt(int line) const;
    // Selected line counted from 0, -1 when none.
    int listIndex() const;
    int listCount() const;
    bool selected(int line) const;
    // The line of the named file, -1 when it is not listed.
    int lineOf(const FileName& name) const;
    // Selects or deselects a line without raising clicked(), makes it the current line and
    // scrolls it into view. A line out of range changes nothing.
    void setSelected(int line, bool on);
    // Re-reads the folder; nothing is selected afterwards.
    void refresh();
    // The named file joins or leaves the list, in its sorted place, without the folder being
    // read: what a transfer of ours changed. The selection stays with its file; neither raises
    // clicked(). False when nothing changed (listed already, not matching, hidden, not listed).
    bool addName(const FileName& name);
    bool removeName(const FileName& name);

signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    void readFolder();
    // Brings the lines in step with the new ones by inserting and removing only the lines that
    // differ; false, with nothing done, when too many differ for that to pay.
    bool applyChanges(const std::vector<Line>& lines);
    static QListWidgetItem* newItem(const Line& line);
    bool matches(const Line& line) const;

    FolderSource& folders_;
    FileName path_;
    std::vector<Line> lines_;  // in the order shown
    QString pattern_;
    // The pattern, built once per setPattern: a list of suffixes when every part is "*" and a
    // literal, otherwise one expression.
    std::vector<QByteArray> suffixes_;
    bool bySuffix_ = false;
    QRegularExpression matcher_;
    bool changingByCode_ = false;  // silences clicked() while the code itself selects
};

}  // namespace zubrik
