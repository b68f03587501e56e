// SPDX-License-Identifier: MIT
#include "ui/controls/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/large_view/loupe.h"

namespace zubrik {

// Paints a stretched image and, while the left button is held, drives a loupe over a separately
// set source file. Mouse events pass through event(), which maps press, move and release to
// showLoupe() and hideLoupe(), with holding_ linking them. The loupe is created on the first press
// that has a source, then hidden and reused until the decoder changes.
PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

PictureBox::~PictureBox() = default;

void PictureBox::setBorder(bool on) {
    border_ = on;
    update();
}

void PictureBox::setPicture(const QImage& image) {
    image_ = image;
    update();
}

void PictureBox::clearPicture() {
    image_ = QImage();
    update();
}

void PictureBox::setSource(const FileName& path, QSize natural, PictureDecoder* decoder) {
    if (decoder != decoder_ && loupe_ != nullptr) {
        delete loupe_;  // it decodes through the decoder it was made with
        loupe_ = nullptr;
    }
    sourcePath_ = path;
    sourceSize_ = natural;
    decoder_ = decoder;
}

// decoder_ stays, so the loupe can be reused; the empty path alone is enough to make showLoupe()
// return early.
void PictureBox::clearSource() {
    hideLoupe();
    sourcePath_ = {};
    sourceSize_ = {};
}

const Loupe* PictureBox::loupe() const {
    return loupe_ != nullptr && loupe_->isVisible() ? loupe_ : nullptr;
}

QRect PictureBox::inside() const { return border_ ? rect().adjusted(1, 1, -1, -1) : rect(); }

void PictureBox::showLoupe(QPointF position) {
    if (decoder_ == nullptr || sourcePath_.isEmpty() || sourceSize_.isEmpty()) return;
    const QRect box = inside();
    if (box.isEmpty()) return;
    if (loupe_ == nullptr) loupe_ = new Loupe(*decoder_, this);
    const QPointF clamped(std::clamp(position.x(), qreal(box.left()), qreal(box.right())),
                          std::clamp(position.y(), qreal(box.top()), qreal(box.bottom())));
    const QPointF natural((clamped.x() - box.left() + 0.5) * sourceSize_.width() / box.width(),
                          (clamped.y() - box.top() + 0.5) * sourceSize_.height() / box.height());
    loupe_->showAt(sourcePath_, sourceSize_, natural, mapToGlobal(clamped.toPoint()), image_);
}

void PictureBox::hideLoupe() {
    holding_ = false;
    if (loupe_ != nullptr) loupe_->hide();
}

// Handled here, before QWidget::event, which gives a disabled widget no mouse event.
bool PictureBox::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            emit pressed();
            // Without a source the press goes on as it did before the loupe.
            if (decoder_ == nullptr || sourcePath_.isEmpty() || sourceSize_.isEmpty()) break;
            holding_ = true;
            showLoupe(mouse->position());
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!holding_ || !(mouse->buttons() & Qt::LeftButton)) break;
            showLoupe(mouse->position());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !holding_) break;
            hideLoupe();
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            // Qt sends this in place of the second press, so that press never starts a hold.
            hideLoupe();
            emit doubleClicked();
            break;
        }
        // A box hidden mid-press may get no release, so the hold ends here.
        case QEvent::Hide:
            hideLoupe();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect box = rect();
    if (border_) {
        painter.setPen(palette().color(QPalette::WindowText));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
        // -1; the picture then fills the same area as inside().
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        box.adjust(1, 1, -1, -1);
    }
    if (!image_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(box), image_);
    }
}

}  // namespace zubrik
