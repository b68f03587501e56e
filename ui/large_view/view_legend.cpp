// SPDX-License-Identifier: MIT
#include "ui/large_view/view_legend.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace zubrik {

namespace {

// As the view's own texts look: light on a dark veil over the picture.
const QString kVeil =
    QStringLiteral("QLabel { background: rgba(0, 0, 0, 160); color: white; padding: 4px 8px; }");
constexpr int kSidePadding = 8;  // the veil's padding on either side, as in kVeil

// Each line shortened with an ellipsis where it says least, to fit the room the veil leaves.
QString fitted(const QLabel& label, const QStringList& lines, int width, Qt::TextElideMode mode) {
    const QFontMetrics metrics = label.fontMetrics();
    QStringList shown;
    for (const QString& line : lines) {
        shown << metrics.elidedText(line, mode, std::max(0, width - 2 * kSidePadding));
    }
    return shown.join(QLatin1Char('\n'));
}

QLabel* veiled(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(kVeil);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    return label;
}

}  // namespace

ViewLegend::ViewLegend(QWidget* view)
    : QObject(view),
      view_(view),
      facts_(veiled("LargeViewFacts", view)),
      keys_(veiled("LargeViewKeys", view)),
      star_(veiled("LargeViewStar", view)),
      queue_(veiled("LargeViewQueue", view)) {
    setObjectName(QStringLiteral("LargeViewLegend"));
    view->installEventFilter(this);
}

int ViewLegend::rowHeight(const QWidget& view) {
    // The name's veil as it is laid out, not the font's own height: a line's height is that of
    // the fonts that draw it (a Japanese name falls back to another font) and their spacing.
    QLabel probe;
    probe.setFont(view.font());
    probe.setStyleSheet(kVeil);
    probe.setText(QStringLiteral("Ag・写真"));
    return probe.sizeHint().height();
}

void ViewLegend::setAids(const SortingAids& aids) {
    factsText_ = aids.facts;
    facts_->setVisible(!aids.facts.isEmpty());
    keyLines_.clear();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const QString& folder = aids.folders[static_cast<std::size_t>(slot)];
        QString line = QStringLiteral("%1  %2").arg(slot + 1).arg(
            folder.isEmpty() ? QStringLiteral("—") : folder);
        if (aids.sentTo.contains(slot)) line += QStringLiteral("　✓済");
        keyLines_ << line;
    }
    keys_->show();
    star_->setText(QStringLiteral("★ 連写で最良"));
    star_->setVisible(aids.sharpest);
    queue_->setText(aids.queue);
    queue_->setVisible(!aids.queue.isEmpty());
    place();
}

void ViewLegend::place() {
    const int width = view_->width();
    const int height = view_->height();
    const int row = rowHeight(*view_);
    // Just above the picture's name, which lies on the bottom edge.
    facts_->setText(fitted(*facts_, {factsText_}, width, Qt::ElideRight));
    facts_->setMaximumWidth(width);
    facts_->adjustSize();
    facts_->move((width - facts_->width()) / 2, height - row - facts_->height());
    // At the left edge, in the middle: the top and the bottom are the view's own texts'.
    // A long folder name keeps both its ends: names of a series differ at either.
    keys_->setText(fitted(*keys_, keyLines_, width / 3, Qt::ElideMiddle));
    keys_->setMaximumWidth(width / 3);
    keys_->adjustSize();
    queue_->setMaximumWidth(width / 3);
    queue_->adjustSize();
    star_->setMaximumWidth(width / 3);
    star_->adjustSize();
    const int above = star_->isHidden() ? 0 : star_->height();
    const int block = above + keys_->height() + (queue_->isHidden() ? 0 : queue_->height());
    const int top = std::max(row, (height - block) / 2);
    star_->move(0, top);
    keys_->move(0, top + above);
    queue_->move(0, top + above + keys_->height());
}

bool ViewLegend::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

}  // namespace zubrik
