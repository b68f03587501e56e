// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QStyledItemDelegate>

#include <functional>

#include "platform/file_name.h"

namespace zubrik {

// Draws, to the right of a line's name, the slotNumbers its picture went to this run ("→1 3"); the
// line's text is left as it is. The marks are kept by name, so they follow a line wherever the
// list puts it.
class SortedMarks : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The slotNumbers, counted from 0; none removes the mark.
    void setSlots(const FileName& name, const QList<int>& slotNumbers);
    QString markOf(const FileName& name) const { return marks_.value(name); }
    // The file's name on a row, as the list knows it.
    std::function<FileName(int row)> nameAt;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QHash<FileName, QString> marks_;
};

}  // namespace zubrik
