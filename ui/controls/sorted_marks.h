// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QStyledItemDelegate>

namespace zubrik {

// Draws, to the right of a line's name, the slots its picture went to this run ("→1 3"), as the
// line's model gives them (FolderLines::SlotsRole); the line's text is left as it is.
class SortedMarks : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The mark for slots counted from 0; empty for none.
    static QString markText(const QList<int>& slotNumbers);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace zubrik
