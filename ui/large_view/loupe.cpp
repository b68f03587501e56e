// SPDX-License-Identifier: MIT
#include "ui/large_view/loupe.h"

#include <QPainter>

#include <cmath>

#include "ui/error_text.h"

namespace zubrik {

Loupe::Loupe(PictureDecoder& decoder, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      decoder_(decoder) {
    setObjectName(QStringLiteral("Loupe"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kSide, kSide);
    connect(&decodes_, &WorkQueue::becameIdle, this, &Loupe::decodingDone);
}

void Loupe::showAt(const FileName& path, QSize natural, QPointF naturalPoint, QPoint globalCentre) {
    move(globalCentre - QPoint(kSide / 2, kSide / 2));
    if (!isVisible()) show();
    const int side = int(std::ceil(kSide * devicePixelRatioF()));
    const QRect wanted(int(std::floor(naturalPoint.x())) - side / 2,
                       int(std::floor(naturalPoint.y())) - side / 2, side, side);
    if (path == path_ && wanted == wanted_) return;
    if (path != path_) {
        part_ = {};
        partRect_ = {};
        note_.clear();
    }
    // Each part of a picture too large at 1:1 is declined alike: none is asked for again.
    if (path == path_ && !note_.isEmpty()) {
        wanted_ = wanted;
        return;
    }
    path_ = path;
    wanted_ = wanted;
    update();
    const QRect inside = wanted.intersected(QRect(QPoint(0, 0), natural));
    if (inside.isEmpty()) return;
    decodes_.run<LoadedPicture>(
        [this, path, inside](const CancelToken&) {
            return decoder_.loadRegion(path, inside, inside.size());
        },
        [this, path, inside](const LoadedPicture& picture) {
            // A part that came after the loupe went, or of another file, is dropped.
            if (!isVisible() || path != path_) return;
            if (picture.error == ErrorNumber::TooLargeAtActualSize) {
                note_ = reasonText(picture.error);
                part_ = {};
                update();
                return;
            }
            if (picture.error != ErrorNumber::Success) return;
            part_ = picture.image;
            partRect_ = inside;
            update();
        });
}

void Loupe::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!part_.isNull() && !wanted_.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        const QRectF at(QPointF(partRect_.topLeft() - wanted_.topLeft()) / ratio,
                        QSizeF(partRect_.size()) / ratio);
        painter.drawImage(at, part_);
    }
    if (!note_.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, note_);
    }
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Loupe::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing kept while hidden: the next press decodes afresh.
    decodes_.dropWaiting();
    part_ = {};
    partRect_ = {};
    note_.clear();
    wanted_ = {};
    path_ = {};
}

}  // namespace zubrik
