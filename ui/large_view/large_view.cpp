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
#include <memory>
#include <utility>

#include "ui/controls/held_keys.h"
#include "ui/error_text.h"
#include "ui/large_view/enlarge.h"
#include "ui/large_view/view_geometry.h"

namespace zubrik {

namespace {

// An arrow key pans an eighth of the view.
constexpr double kArrowStep = 1.0 / 8;

// Posted to start the decode ahead; the view has no other event of its own.
constexpr QEvent::Type kStartAhead = QEvent::User;

// Runs on a worker: the picture at the view's device size `box`.
LoadedPicture decodeFittedTo(PictureDecoder& decoder, const FileName& path, QSize box) {
    LoadedPicture picture = decoder.loadPicture(
        path, [box](QSize natural) { return decodeSizeForFit(natural, fitInside(natural, box)); });
    // What the DCT scale left short is made up here, on the worker.
    const QSize fitted = fitInside(picture.naturalSize, box);
    if (!picture.image.isNull() && !fitted.isEmpty() && picture.image.size() != fitted) {
        picture.image = enlarged(picture.image, fitted);
    }
    return picture;
}

}  // namespace

LargeView::LargeView(PictureDecoder& decoder, QWidget* parent)
    : QWidget(parent, Qt::Window), decoder_(decoder) {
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
    for (WorkQueue* decodes : {&fits_, &parts_, &aheads_}) {
        connect(decodes, &WorkQueue::becameIdle, this, &LargeView::tellIfDone);
    }
}

void LargeView::tellIfDone() {
    if (!isDecoding()) emit decodingDone();
}

QString LargeView::actualSizeNote() const {
    return actual_ && partDeclined_ ? reasonText(ErrorNumber::TooLargeAtActualSize) : QString();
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
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void LargeView::showFile(const FileName& path, const FileIdentity& identity) {
    path_ = path;
    ++generation_;
    waitingForAhead_ = -1;
    // The pictures of the file before stay on screen until this one's come.
    partComing_ = {};
    fits_.dropWaiting();
    parts_.dropWaiting();
    if (path.isEmpty()) {
        natural_ = {};
        fitted_ = {};
        part_ = {};
        partRect_ = {};
        partDeclined_ = false;
        showNote();
        update();
        return;
    }
    if (!isVisible() || !identity.exists) {
        decodeFitted();
        return;
    }
    if (showAheadPicture(identity)) return;
    if (aheadComing() && aheadAsked_ == path && aheadBox_ == deviceSize()) {
        waitingForAhead_ = generation_;
        waitedIdentity_ = identity;
        return;
    }
    decodeFitted();
}

bool LargeView::showAheadPicture(const FileIdentity& identity) {
    if (!ahead_ || ahead_->path != path_ || ahead_->box != deviceSize() ||
        !(ahead_->identity == identity)) {
        return false;
    }
    const LoadedPicture picture = std::move(ahead_->picture);
    ahead_.reset();
    showFittedPicture(generation_, picture);
    return true;
}

void LargeView::decodeAhead(const FileName& path) {
    if (path.isEmpty() || !isVisible()) return;
    const QSize box = deviceSize();
    if (ahead_ && ahead_->path == path && ahead_->box == box) return;
    if (aheadComing() && aheadAsked_ == path && aheadBox_ == box) return;
    aheadAsked_ = path;
    aheadBox_ = box;
    if (aheadScheduled_) return;
    aheadScheduled_ = true;
    // Started after the paint the file just shown asked for (its update is posted at low
    // priority too, and before), so that the decode does not slow that paint down.
    QCoreApplication::postEvent(this, new QEvent(kStartAhead), Qt::LowEventPriority);
}

void LargeView::customEvent(QEvent* event) {
    if (event->type() != kStartAhead) {
        QWidget::customEvent(event);
        return;
    }
    aheadScheduled_ = false;
    const FileName path = aheadAsked_;
    const QSize box = aheadBox_;
    if (path.isEmpty() || (ahead_ && ahead_->path == path && ahead_->box == box)) {
        // Nothing to decode: a file shown that waited for this decode decodes on its own.
        if (waitingForAhead_ == generation_) decodeFitted();
        tellIfDone();
        return;
    }
    // The identity goes back beside the picture; the decode's hand-over orders it.
    auto identity = std::make_shared<FileIdentity>();
    aheads_.run<LoadedPicture>(
        [this, path, box, identity](const CancelToken&) {
            // Looked at before the decode: a file changed during it is not taken for this one.
            *identity = decoder_.pictureIdentity(path);
            return decodeFittedTo(decoder_, path, box);
        },
        [this, path, box, identity](const LoadedPicture& picture) {
            const bool good = picture.error == ErrorNumber::Success && !picture.image.isNull();
            if (good && path == aheadAsked_ && box == aheadBox_) {
                ahead_ = Ahead{path, box, *identity, picture};
            }
            if (waitingForAhead_ != generation_) return;
            // The decode of the file shown may be the one that starts after this.
            if (path != path_ && aheadAsked_ == path_ && aheadComing()) return;
            waitingForAhead_ = -1;
            if (!showAheadPicture(waitedIdentity_)) decodeFitted();
        });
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

void LargeView::decodeFitted() {
    waitingForAhead_ = -1;
    if (path_.isEmpty() || !isVisible()) return;
    const QSize box = deviceSize();
    const int generation = generation_;
    fits_.run<LoadedPicture>(
        [this, path = path_, box](const CancelToken&) {
            return decodeFittedTo(decoder_, path, box);
        },
        [this, generation](const LoadedPicture& picture) {
            showFittedPicture(generation, picture);
        });
}

void LargeView::showFittedPicture(int generation, const LoadedPicture& picture) {
    if (generation != generation_) return;
    const bool newFile = generation != fittedGeneration_;
    fittedGeneration_ = generation;
    const bool good = picture.error == ErrorNumber::Success && !picture.image.isNull();
    natural_ = good ? picture.naturalSize : QSize();
    fitted_ = good ? picture.image : QImage();
    if (newFile) {
        // A part of the same place of the file before is not this file's.
        part_ = {};
        partRect_ = {};
        partDeclined_ = false;
        showNote();
        if (actual_ && good) {
            centre_ = clampedCentre(QPointF(relativeCentre_.x() * natural_.width(),
                                            relativeCentre_.y() * natural_.height()),
                                    natural_, deviceSize());
        }
    }
    decodePartIfNeeded();
    update();
}

void LargeView::decodePartIfNeeded() {
    if (!actual_ || natural_.isEmpty() || partDeclined_) return;
    const QSize view = deviceSize();
    const QRect visible = visiblePart(centre_, natural_, view);
    if (visible.isEmpty()) return;
    if (!part_.isNull() && partRect_.contains(visible)) return;
    if (!partComing_.isEmpty() && partComing_.contains(visible)) return;
    const QRect wanted = partToDecode(centre_, natural_, view);
    partComing_ = wanted;
    const int generation = generation_;
    parts_.run<LoadedPicture>(
        [this, path = path_, wanted](const CancelToken&) {
            return decoder_.loadRegion(path, wanted, wanted.size());
        },
        [this, generation, wanted](const LoadedPicture& picture) {
            if (wanted == partComing_) partComing_ = {};
            if (generation != generation_ || !actual_) return;
            if (picture.error == ErrorNumber::TooLargeAtActualSize) {
                // The fitted picture, enlarged, stays; the note says why it is not sharper.
                partDeclined_ = true;
                showNote();
                return;
            }
            if (picture.error != ErrorNumber::Success || picture.image.isNull()) return;
            part_ = picture.image;
            partRect_ = wanted;
            update();
            // The view may have moved on while it decoded.
            decodePartIfNeeded();
        });
}

QRectF LargeView::pictureRect() const {
    if (natural_.isEmpty()) return {};
    const qreal ratio = devicePixelRatioF();
    if (actual_) {
        const QPointF middle(width() / 2.0, height() / 2.0);
        return QRectF(middle - centre_ / ratio, QSizeF(natural_) / ratio);
    }
    const QSizeF shown = QSizeF(fitInside(natural_, deviceSize())) / ratio;
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QPointF LargeView::naturalPointAt(QPointF position) const {
    const QRectF shown = pictureRect();
    if (shown.isEmpty()) return {};
    return QPointF((position.x() - shown.left()) * natural_.width() / shown.width(),
                   (position.y() - shown.top()) * natural_.height() / shown.height());
}

void LargeView::showActualSize(QPointF naturalPoint) {
    if (natural_.isEmpty()) return;
    actual_ = true;
    centre_ = clampedCentre(naturalPoint, natural_, deviceSize());
    relativeCentre_ = QPointF(centre_.x() / natural_.width(), centre_.y() / natural_.height());
    setCursor(Qt::OpenHandCursor);
    decodePartIfNeeded();
    showNote();
    update();
}

void LargeView::showFitted() {
    actual_ = false;
    part_ = {};
    partRect_ = {};
    partComing_ = {};
    parts_.dropWaiting();
    showNote();
    setCursor(Qt::PointingHandCursor);
    update();
}

void LargeView::panBy(QPointF devicePixels) {
    centre_ = clampedCentre(centre_ + devicePixels, natural_, deviceSize());
    relativeCentre_ = QPointF(centre_.x() / natural_.width(), centre_.y() / natural_.height());
    decodePartIfNeeded();
    update();
}

void LargeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRectF shown = pictureRect();
    if (shown.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // At 1:1 the fitted picture, enlarged, stands in wherever the part has not come yet.
    if (!fitted_.isNull()) painter.drawImage(shown, fitted_);
    if (actual_ && !part_.isNull()) {
        const qreal ratio = devicePixelRatioF();
        const QRectF at(shown.topLeft() + QPointF(partRect_.topLeft()) / ratio,
                        QSizeF(partRect_.size()) / ratio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(at, part_);
    }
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
    const QSize view = deviceSize();
    const double stepX = view.width() * kArrowStep;
    const double stepY = view.height() * kArrowStep;
    switch (key) {
        case Qt::Key_Z:
            if (actual_) {
                showFitted();
            } else {
                const QPointF cursorAt = mapFromGlobal(QCursor::pos());
                showActualSize(pointerAimed_ && pictureRect().contains(cursorAt)
                                   ? naturalPointAt(cursorAt)
                                   : QPointF(natural_.width() / 2.0, natural_.height() / 2.0));
            }
            return;
        case Qt::Key_Space:
        case Qt::Key_Escape:
            close();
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
            if (actual_) {
                panBy(QPointF(0, key == Qt::Key_Up ? -stepY : stepY));
            } else {
                emit stepAsked(key == Qt::Key_Up ? -1 : 1);
            }
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (actual_) panBy(QPointF(key == Qt::Key_Left ? -stepX : stepX, 0));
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
    centreWhenPressed_ = centre_;
    if (actual_) setCursor(Qt::ClosedHandCursor);
}

void LargeView::mouseMoveEvent(QMouseEvent* event) {
    pointerAimed_ = true;
    if (!pressed_ || !actual_) return;
    const QPointF moved = event->position() - pressedAt_;
    if (!dragged_ && moved.manhattanLength() < QApplication::startDragDistance()) return;
    dragged_ = true;
    // The picture follows the hand: the centre moves the other way.
    const QPointF target = centreWhenPressed_ - moved * devicePixelRatioF();
    panBy(target - centre_);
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
    if (actual_) {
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
    if (fittedGeneration_ != generation_) decodeFitted();
}

void LargeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStatus();
    showNote();
    if (!natural_.isEmpty()) centre_ = clampedCentre(centre_, natural_, deviceSize());
    decodeFitted();
    decodePartIfNeeded();
    // The picture ahead is of the view's old size: the next file is decoded at the new one.
    if (ahead_ && ahead_->box != deviceSize()) ahead_.reset();
    if (!aheadAsked_.isEmpty()) decodeAhead(aheadAsked_);
}

void LargeView::closeEvent(QCloseEvent* event) {
    event->accept();
    // What it held goes with it: the next opening decodes afresh.
    ++generation_;
    fits_.dropWaiting();
    parts_.dropWaiting();
    aheads_.dropWaiting();
    ahead_.reset();
    aheadAsked_ = {};
    waitingForAhead_ = -1;
    fitted_ = {};
    part_ = {};
    partRect_ = {};
    partComing_ = {};
    natural_ = {};
    actual_ = false;
    partDeclined_ = false;
    showNote();
    path_ = {};
    setCursor(Qt::PointingHandCursor);
    emit closed();
}

}  // namespace zubrik
