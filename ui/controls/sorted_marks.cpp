// SPDX-License-Identifier: MIT
#include "ui/controls/sorted_marks.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "folders/folder_lines.h"

namespace zubrik {

QString SortedMarks::markText(const QList<int>& slotNumbers) {
    if (slotNumbers.isEmpty()) return {};
    QStringList numbers;
    for (const int slot : slotNumbers) numbers << QString::number(slot + 1);
    return QStringLiteral("→") + numbers.join(QLatin1Char(' '));
}

QString SortedMarks::markText(const QList<int>& slotNumbers, bool sharpest) {
    QString sent = markText(slotNumbers);
    if (!sharpest) return sent;
    return sent.isEmpty() ? QStringLiteral("★") : QStringLiteral("★ ") + sent;
}

void SortedMarks::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    const QString mark = markText(index.data(FolderLines::SlotsRole).value<QList<int>>(),
                                  sharpestOf && sharpestOf(index));
    if (mark.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The name keeps the line but the mark's room; the mark is drawn at its right end.
    const int markWidth = option.fontMetrics.horizontalAdvance(mark) + 4;
    QStyleOptionViewItem name = option;
    name.rect.setRight(option.rect.right() - markWidth);
    QStyledItemDelegate::paint(painter, name, index);
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(option.rect.adjusted(option.rect.width() - markWidth, 0, 0, 0),
                          option.palette.highlight());
    painter->setPen(selected ? option.palette.highlightedText().color() : QColor(0x20, 0x70, 0x20));
    painter->drawText(option.rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, mark);
    painter->restore();
}

bool SortedMarks::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                            const QStyleOptionViewItem& option, const QModelIndex& index) {
    const bool marked =
        index.isValid() && !index.data(FolderLines::SlotsRole).value<QList<int>>().isEmpty();
    const bool sharpest = index.isValid() && sharpestOf && sharpestOf(index);
    if (event != nullptr && event->type() == QEvent::ToolTip && (marked || sharpest)) {
        QStringList detail;
        if (sharpest) detail << QStringLiteral("★ 連写の中で最もシャープな一枚です");
        if (marked && detailOf) detail << detailOf(index);
        detail.removeAll(QString());
        if (!detail.isEmpty()) {
            QToolTip::showText(event->globalPos(), detail.join(u'\n'), view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace zubrik
