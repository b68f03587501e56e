// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QStyledItemDelegate>

#include <functional>

namespace zubrik {

// Draws, to the right of a line's name, the slots its picture went to this run ("→1 3"), as the
// line's model gives them (FolderLines::SlotsRole); the line's text is left as it is.
class SortedMarks : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The mark for slots counted from 0; empty for none.
    static QString markText(const QList<int>& slotNumbers);

    // What a marked line's tooltip says of where its picture went; unset or empty: the line's
    // own tooltip.
    std::function<QString(const QModelIndex& index)> detailOf;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace zubrik
