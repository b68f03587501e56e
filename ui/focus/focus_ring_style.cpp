// SPDX-License-Identifier: MIT
#include "ui/focus/focus_ring_style.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace zubrik {

namespace {

// Keeps one QFocusFrame per window around the control with the keyboard focus. Polishing a widget
// that Tab can reach puts this style on it as an event filter; a focus-in then moves the window's
// frame to that control, and a focus-out takes it away unless the window or a popup is the cause.
// The frame asks the style back for its margins, its mask and its drawing, and these must agree on
// kRingWidth. The frame is found again by its object name, so no pointer to it is stored.
QString ringName() { return QStringLiteral("focusRing"); }

bool selectsAllOnEntry(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

}  // namespace

// Over the style the platform would give the application.
FocusRingStyle::FocusRingStyle() : QProxyStyle(nullptr) {}

void FocusRingStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // TabFocus is one bit, which StrongFocus and WheelFocus also contain; a click-only control
    // gets no ring. The policy is read here, so one changed after polishing is not noticed.
    // Installing the same filter twice does not make it run twice.
    if (widget->focusPolicy() & Qt::TabFocus) widget->installEventFilter(this);
}

void FocusRingStyle::unpolish(QWidget* widget) {
    widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

int FocusRingStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const {
    // QFocusFrame grows by the margin on both sides: a control of 100x20 gets a frame of 104x24.
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) return kRingWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int FocusRingStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const {
    if (hint == SH_FocusFrame_AboveWidget) return 1;
    if (hint == SH_FocusFrame_Mask && widget != nullptr) {
        // Only the band around the control is the frame's: inside it the control shows.
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData)) {
            const QRect whole = widget->rect();
            // For a frame of 104x24 the inner 100x20 is cut out, leaving a band 2 wide.
            mask->region = QRegion(whole) - QRegion(whole.adjusted(kRingWidth, kRingWidth,
                                                                   -kRingWidth, -kRingWidth));
        }
        return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void FocusRingStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    if (element != CE_FocusFrame) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QColor ring = option->palette.color(QPalette::Active, QPalette::Highlight);
    const QRect whole = option->rect;
    const QRect inner = whole.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth);
    painter->save();
    // Intersecting keeps whatever clip the painter came with, so a partial repaint stays within
    // its bounds.
    painter->setClipRegion(QRegion(whole) - QRegion(inner), Qt::IntersectClip);
    painter->fillRect(whole, ring);
    painter->restore();
}

bool FocusRingStyle::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (control == nullptr) return false;
    if (event->type() == QEvent::FocusIn) {
        auto* focus = static_cast<QFocusEvent*>(event);
        ringAround(control);
        auto* box = qobject_cast<QLineEdit*>(control);
        if (box != nullptr && box->isReadOnly() && selectsAllOnEntry(focus->reason())) {
            // The box would select all of its text, as for typing over it; it gets the same
            // focus without that.
            QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
            // This comes back through the filter first, but with a reason that selects nothing, so
            // it goes on to the box; the second ringAround finds the ring already there.
            QCoreApplication::sendEvent(box, &plain);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // An inactive window keeps its ring, to show where the focus comes back to.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (auto* ring = control->window()->findChild<QFocusFrame*>(ringName())) {
                // The ring may already be around another control, which must keep it.
                if (ring->widget() == control) ring->setWidget(nullptr);
            }
        }
    }
    return false;
}

void FocusRingStyle::ringAround(QWidget* control) {
    // One ring per window; it follows the focus from control to control.
    QWidget* window = control->window();
    auto* ring = window->findChild<QFocusFrame*>(ringName());
    if (ring == nullptr) {
        ring = new QFocusFrame(window);
        ring->setObjectName(ringName());
    }
    // The frame moves to a parent near the control but stays within the window, where findChild
    // searches all levels.
    ring->setWidget(control);
}

void useFocusRingStyle() {
    if (qobject_cast<FocusRingStyle*>(QApplication::style()) != nullptr) return;
    QApplication::setStyle(new FocusRingStyle);
}

}  // namespace zubrik
