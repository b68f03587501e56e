// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QStyledItemDelegate>

#include <functional>

namespace zubrik {

// Draws, to the right of a line's name, the slots its picture went to this run ("→1 3"), as the
// line's model gives them (FolderLines::SlotsRole), after a star for the sharpest frame of a
// burst ("★ →1"); the line's text is left as it is.
class SortedMarks : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The mark for slots counted from 0; empty for none.
    static QString markText(const QList<int>& slotNumbers);

    // What a marked line's tooltip says of where its picture went; unset or empty: the line's
    // own tooltip.
    std::function<QString(const QModelIndex& index)> detailOf;
    // Whether a line's picture is the sharpest frame of its burst: a star, before the slots.
    std::function<bool(const QModelIndex& index)> sharpestOf;
    // The whole mark of a line: the star, the slots, or both.
    static QString markText(const QList<int>& slotNumbers, bool sharpest);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace zubrik
