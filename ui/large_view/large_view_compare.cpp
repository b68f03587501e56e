// SPDX-License-Identifier: MIT
// The large view's compare: two pictures side by side, the keys acting on the current half.
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

#include "ui/large_view/large_view.h"
#include "ui/large_view/picture_painting.h"

namespace zubrik {

namespace {

// An arrow key pans an eighth of a half.
constexpr double kArrowStep = 1.0 / 8;

// The frame of the current half: warm and bright, far from any peaking magenta.
const QColor kCurrentFrame(0xff, 0xc0, 0x20);
constexpr qreal kFrameWidth = 3;

Comparison::Half otherHalf(Comparison::Half half) {
    return half == Comparison::Left ? Comparison::Right : Comparison::Left;
}

QPointF fractionOf(QPointF point, QSize natural) {
    return {point.x() / natural.width(), point.y() / natural.height()};
}

}  // namespace

QRectF LargeView::halfArea(Comparison::Half half) const {
    const qreal halfWidth = width() / 2.0;
    return {half == Comparison::Left ? 0.0 : halfWidth, 0.0, halfWidth, qreal(height())};
}

QRectF LargeView::halfPictureRect(Comparison::Half half) const {
    return placedPicture(compare_.picture(half), halfArea(half), devicePixelRatioF());
}

QSize LargeView::halfBox() const {
    return deviceBoxOf(halfArea(Comparison::Left), devicePixelRatioF());
}

Comparison::Half LargeView::halfAt(QPointF position) const {
    return position.x() < width() / 2.0 ? Comparison::Left : Comparison::Right;
}

bool LargeView::focusNextPrevChild(bool next) {
    if (compare_.isOn()) return false;
    return QWidget::focusNextPrevChild(next);
}

void LargeView::startComparing() {
    const FileName file = picture_.pictureFile();
    if (file.isEmpty() || picture_.naturalSize().isEmpty()) return;
    if (picture_.isActualSize()) showFitted();
    // The halves decode ahead for themselves: the view's own pictures ahead would only hold
    // memory meanwhile.
    picture_.decodeAhead(std::vector<FileName>());
    compare_.setPeaking(peaking_.isOn());
    // The picture on screen, fitted to the whole view, stands in until its half's decode is in.
    compare_.start(file, identity_, picture_.fittedPicture(), picture_.naturalSize(), halfBox());
    setCursor(Qt::PointingHandCursor);
    update();
    emit lineAsked(file, 1);
}

void LargeView::stopComparing() {
    const Comparison::Half current = compare_.current();
    const ViewedPicture& half = compare_.picture(current);
    const FileName file = half.file();
    const FileIdentity identity = compare_.identity(current);
    const bool shown = !file.isEmpty() && half.pictureFile() == file;
    const QImage standIn = shown ? half.fittedPicture() : QImage();
    const QSize natural = half.naturalSize();
    compare_.stop();
    setCursor(Qt::PointingHandCursor);
    if (picture_.isActualSize()) picture_.showFitted();
    if (!shown) {
        // Its show is still to come from the window; until then the view keeps what it has.
        if (!file.isEmpty()) picture_.await(file);
    } else if (!(file == picture_.pictureFile() && identity == identity_)) {
        identity_ = identity;
        picture_.show(file, identity, standIn, natural);
    }
    update();
}

void LargeView::compareKey(QKeyEvent* event) {
    const int key = event->key();
    const bool repeated = event->isAutoRepeat();
    const Comparison::Half current = compare_.current();
    switch (key) {
        case Qt::Key_C:
        case Qt::Key_Escape:
            if (!repeated) stopComparing();
            return;
        case Qt::Key_Space:
            close();
            return;
        case Qt::Key_P:
            if (!repeated) togglePeaking();
            return;
        case Qt::Key_Tab: {
            if (repeated) return;
            const FileName file = compare_.picture(otherHalf(current)).file();
            if (file.isEmpty()) return;
            compare_.setCurrent(otherHalf(current));
            // The file list's line follows, so the window's keys act on this half's picture.
            emit lineAsked(file, 0);
            return;
        }
        case Qt::Key_1:
        case Qt::Key_2:
        case Qt::Key_3:
        case Qt::Key_4:
        case Qt::Key_5:
            emit transferAsked(key - Qt::Key_1);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The right-hand picture steps, at 1:1 too, and its half becomes the current one.
            const int delta = key == Qt::Key_Up ? -1 : 1;
            if (current == Comparison::Right) {
                emit stepAsked(delta);
                return;
            }
            const FileName right = compare_.picture(Comparison::Right).file();
            if (right.isEmpty()) {
                emit lineAsked(compare_.picture(Comparison::Left).file(), delta);
                return;
            }
            compare_.setCurrent(Comparison::Right);
            emit lineAsked(right, delta);
            return;
        }
        case Qt::Key_Z: {
            if (compare_.isActualSize()) {
                compare_.showFitted();
                return;
            }
            const QPointF cursorAt = mapFromGlobal(QCursor::pos());
            const Comparison::Half half = halfAt(cursorAt);
            const QSize natural = compare_.picture(half).naturalSize();
            QPointF fraction(0.5, 0.5);
            if (pointerAimed_ && !natural.isEmpty() && halfPictureRect(half).contains(cursorAt)) {
                fraction = fractionOf(zubrik::naturalPointAt(compare_.picture(half), halfArea(half),
                                                             devicePixelRatioF(), cursorAt),
                                      natural);
            }
            compare_.showActualSize(fraction);
            return;
        }
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (compare_.isActualSize()) {
                const double step = halfBox().width() * kArrowStep;
                compare_.panBy(current, QPointF(key == Qt::Key_Left ? -step : step, 0));
            }
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void LargeView::paintComparison(QPainter& painter) {
    const qreal ratio = devicePixelRatioF();
    for (const Comparison::Half half : {Comparison::Left, Comparison::Right}) {
        paintPicture(painter, compare_.picture(half), halfArea(half), ratio,
                     compare_.peaking(half));
    }
    painted_ = compare_.picture(compare_.current()).pictureFile();
    // The keys act on the framed half's picture.
    painter.setPen(QPen(kCurrentFrame, kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = kFrameWidth / 2;
    painter.drawRect(halfArea(compare_.current()).adjusted(inset, inset, -inset, -inset));
}

}  // namespace zubrik
