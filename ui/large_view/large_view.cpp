// SPDX-License-Identifier: MIT
#include "ui/large_view/large_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

#include "previews/view_geometry.h"
#include "ui/controls/held_keys.h"
#include "ui/error_text.h"
#include "ui/large_view/picture_painting.h"

namespace zubrik {

namespace {

// An arrow key pans an eighth of the view.
constexpr double kArrowStep = 1.0 / 8;

}  // namespace

LargeView::LargeView(PictureDecoder& decoder, QWidget* parent)
    : QWidget(parent, Qt::Window), picture_(decoder), compare_(decoder) {
    setObjectName(QStringLiteral("LargeView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LargeViewStatus"));
    status_->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(0, 0, 0, 160); color: white; padding: 4px 8px; }"));
    status_->setAttribute(Qt::WA_TransparentForMouseEvents);
    status_->hide();
    lastTransfer_ = new QLabel(this);
    lastTransfer_->setObjectName(QStringLiteral("LargeViewLastTransfer"));
    lastTransfer_->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(0, 0, 0, 160); color: #d0d0d0; padding: 4px 8px; }"));
    lastTransfer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lastTransfer_->hide();
    setMouseTracking(true);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("LargeViewNote"));
    note_->setStyleSheet(status_->styleSheet());
    note_->setAttribute(Qt::WA_TransparentForMouseEvents);
    note_->hide();
    new HeldKeys(this);
    connect(&picture_, &ViewedPicture::changed, this, &LargeView::pictureChanged);
    connect(&picture_, &ViewedPicture::decodingDone, this, &LargeView::tellIfDone);
    connect(&peaking_, &PicturePeaking::arrived, this, qOverload<>(&LargeView::update));
    connect(&peaking_, &PicturePeaking::becameIdle, this, &LargeView::tellIfDone);
    connect(&compare_, &Comparison::changed, this, qOverload<>(&LargeView::update));
    connect(&compare_, &Comparison::decodingDone, this, &LargeView::tellIfDone);
}

void LargeView::pictureChanged() {
    peaking_.follow(picture_);
    showNote();
    update();
}

void LargeView::tellIfDone() {
    if (!isDecoding()) emit decodingDone();
}

void LargeView::togglePeaking() {
    peaking_.setOn(!peaking_.isOn());
    peaking_.follow(picture_);
    compare_.setPeaking(peaking_.isOn());
    update();
}

QString LargeView::actualSizeNote() const {
    return picture_.isActualSize() && picture_.partDeclined()
               ? reasonText(ErrorNumber::TooLargeAtActualSize)
               : QString();
}

void LargeView::showNote() {
    const QString text = actualSizeNote();
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
    note_->setMaximumWidth(width());
    note_->adjustSize();
    // In the middle: the top holds the last transfer, the bottom the status.
    note_->move((width() - note_->width()) / 2, (height() - note_->height()) / 2);
}

void LargeView::openOn(QScreen* screen) {
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // The window is put on the screen before it is maximized, so that it is maximized there.
        // Without any screen it stays where it is.
        setScreen(screen);
        setGeometry(screen->availableGeometry());
    }
    showMaximized();
    raise();
    activateWindow();
    setFocus();
}

QSize LargeView::deviceSize() const {
    const qreal ratio = devicePixelRatioF();
    // Rounded up, so that a fractional scale leaves no uncovered edge: 1001 wide at a ratio of 1.5
    // is 1501.5, taken as 1502.
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void LargeView::showFile(const FileName& path, const FileIdentity& identity, const QImage& standIn,
                         QSize natural) {
    if (compare_.isOn()) {
        compare_.show(path, identity, standIn, natural);
        return;
    }
    identity_ = identity;
    picture_.show(path, identity, standIn, natural);
}

void LargeView::awaitFile(const FileName& path) {
    if (compare_.isOn()) {
        compare_.await(path);
    } else {
        picture_.await(path);
    }
}

void LargeView::decodeAhead(const std::vector<FileName>& paths) {
    if (compare_.isOn()) {
        compare_.decodeAhead(paths);
    } else {
        picture_.decodeAhead(paths);
    }
}

void LargeView::setStatus(const QString& text) {
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
    placeStatus();
}

void LargeView::setLastTransfer(const QString& text) {
    lastTransfer_->setText(text.isEmpty() ? text : QStringLiteral("前回の転送: ") + text);
    lastTransfer_->setVisible(!text.isEmpty());
    placeStatus();
}

void LargeView::placeStatus() {
    status_->setMaximumWidth(width());
    status_->adjustSize();
    status_->move((width() - status_->width()) / 2, height() - status_->height());
    lastTransfer_->setMaximumWidth(width());
    lastTransfer_->adjustSize();
    lastTransfer_->move((width() - lastTransfer_->width()) / 2, 0);
}

QRectF LargeView::pictureRect() const {
    return placedPicture(picture_, rect(), devicePixelRatioF());
}

QPointF LargeView::naturalPointAt(QPointF position) const {
    return zubrik::naturalPointAt(picture_, rect(), devicePixelRatioF(), position);
}

void LargeView::showActualSize(QPointF naturalPoint) {
    if (picture_.naturalSize().isEmpty()) return;
    setCursor(Qt::OpenHandCursor);
    picture_.showActualSize(naturalPoint);
}

void LargeView::showFitted() {
    setCursor(Qt::PointingHandCursor);
    picture_.showFitted();
}

void LargeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (compare_.isOn()) {
        paintComparison(painter);
        return;
    }
    if (pictureRect().isEmpty()) return;
    painted_ = picture_.pictureFile();
    paintPicture(painter, picture_, rect(), devicePixelRatioF(), peaking_);
}

void LargeView::keyPressEvent(QKeyEvent* event) {
    // A held key transfers or undoes once; the arrows go on stepping.
    if (event->isAutoRepeat() && HeldKeys::actsOnce(*event)) return;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Z) {
        emit undoAsked();
        return;
    }
    if (modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (compare_.isOn()) {
        compareKey(event);
        return;
    }
    const QSize view = deviceSize();
    const double stepX = view.width() * kArrowStep;
    const double stepY = view.height() * kArrowStep;
    switch (key) {
        case Qt::Key_Z:
            if (picture_.isActualSize()) {
                showFitted();
            } else {
                const QPointF cursorAt = mapFromGlobal(QCursor::pos());
                const QSize natural = picture_.naturalSize();
                showActualSize(pointerAimed_ && pictureRect().contains(cursorAt)
                                   ? naturalPointAt(cursorAt)
                                   : QPointF(natural.width() / 2.0, natural.height() / 2.0));
            }
            return;
        case Qt::Key_Space:
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_P:
            if (!event->isAutoRepeat()) togglePeaking();
            return;
        case Qt::Key_C:
            if (!event->isAutoRepeat()) startComparing();
            return;
        case Qt::Key_1:
        case Qt::Key_2:
        case Qt::Key_3:
        case Qt::Key_4:
        case Qt::Key_5:
            emit transferAsked(key - Qt::Key_1);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (picture_.isActualSize()) {
                picture_.panBy(QPointF(0, key == Qt::Key_Up ? -stepY : stepY));
            } else {
                emit stepAsked(key == Qt::Key_Up ? -1 : 1);
            }
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (picture_.isActualSize()) {
                picture_.panBy(QPointF(key == Qt::Key_Left ? -stepX : stepX, 0));
            }
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void LargeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    dragged_ = false;
    pressedAt_ = event->position();
    if (compare_.isOn()) {
        pressedHalf_ = halfAt(pressedAt_);
        centreWhenPressed_ = compare_.picture(pressedHalf_).centre();
        if (compare_.isActualSize()) setCursor(Qt::ClosedHandCursor);
        return;
    }
    centreWhenPressed_ = picture_.centre();
    if (picture_.isActualSize()) setCursor(Qt::ClosedHandCursor);
}

void LargeView::mouseMoveEvent(QMouseEvent* event) {
    pointerAimed_ = true;
    const bool actual = compare_.isOn() ? compare_.isActualSize() : picture_.isActualSize();
    if (!pressed_ || !actual) return;
    const QPointF moved = event->position() - pressedAt_;
    if (!dragged_ && moved.manhattanLength() < QApplication::startDragDistance()) return;
    dragged_ = true;
    // The picture follows the hand: the centre moves the other way.
    const QPointF target = centreWhenPressed_ - moved * devicePixelRatioF();
    if (compare_.isOn()) {
        compare_.panBy(pressedHalf_, target - compare_.picture(pressedHalf_).centre());
        return;
    }
    picture_.panBy(target - picture_.centre());
}

void LargeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    if (dragged_) {
        setCursor(Qt::OpenHandCursor);
        return;
    }
    // A click: 1:1 at that point, or back to the fitted picture.
    if (compare_.isOn()) {
        const Comparison::Half half = halfAt(event->position());
        const QSize natural = compare_.picture(half).naturalSize();
        if (compare_.isActualSize()) {
            compare_.showFitted();
        } else if (halfPictureRect(half).contains(event->position()) && !natural.isEmpty()) {
            const QPointF point = zubrik::naturalPointAt(compare_.picture(half), halfArea(half),
                                                         devicePixelRatioF(), event->position());
            compare_.showActualSize(
                QPointF(point.x() / natural.width(), point.y() / natural.height()));
        }
        return;
    }
    if (picture_.isActualSize()) {
        showFitted();
    } else if (pictureRect().contains(event->position())) {
        showActualSize(naturalPointAt(event->position()));
    }
}

void LargeView::leaveEvent(QEvent* event) {
    pointerAimed_ = false;
    QWidget::leaveEvent(event);
}

void LargeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pointerAimed_ = false;
    picture_.open(deviceSize());
}

void LargeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStatus();
    showNote();
    if (isVisible()) picture_.open(deviceSize());
    compare_.resize(halfBox());
}

void LargeView::closeEvent(QCloseEvent* event) {
    event->accept();
    // What it held goes with it: the next opening decodes afresh.
    if (compare_.isOn()) compare_.stop();
    picture_.close();
    painted_ = {};
    showNote();
    setCursor(Qt::PointingHandCursor);
    emit closed();
}

}  // namespace zubrik
