// SPDX-License-Identifier: MIT
#include "ui/large_view/loupe.h"

#include <QPainter>

#include <cmath>

#include "ui/error_text.h"

namespace zubrik {

Loupe::Loupe(PictureDecoder& decoder, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      picture_(decoder) {
    setObjectName(QStringLiteral("Loupe"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kSide, kSide);
    connect(&picture_, &LoupePicture::changed, this, qOverload<>(&QWidget::update));
    connect(&picture_, &LoupePicture::decodingDone, this, &Loupe::decodingDone);
}

QString Loupe::note() const {
    const ErrorNumber declined = picture_.declined();
    return declined == ErrorNumber::Success ? QString() : reasonText(declined);
}

QString Loupe::loadingMark() const {
    return picture_.isLoading() && !picture_.standIn().isNull() ? QStringLiteral("読み込み中…")
                                                                : QString();
}

void Loupe::showAt(const FileName& path, QSize natural, QPointF naturalPoint, QPoint globalCentre,
                   const QImage& preview) {
    move(globalCentre - QPoint(kSide / 2, kSide / 2));
    if (!isVisible()) show();
    const int side = int(std::ceil(kSide * devicePixelRatioF()));
    const QRect wanted(int(std::floor(naturalPoint.x())) - side / 2,
                       int(std::floor(naturalPoint.y())) - side / 2, side, side);
    picture_.ask(path, natural, wanted, preview);
}

void Loupe::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect wanted = picture_.wantedRect();
    const qreal ratio = devicePixelRatioF();
    // The preview enlarged first, the 1:1 pixels over it wherever they are read.
    const QImage& standIn = picture_.standIn();
    if (!standIn.isNull()) painter.drawImage(QRectF(rect()), standIn);
    const QImage& part = picture_.part();
    if (!part.isNull() && !wanted.isEmpty()) {
        const QRect partRect = picture_.partRect();
        const QRectF at(QPointF(partRect.topLeft() - wanted.topLeft()) / ratio,
                        QSizeF(partRect.size()) / ratio);
        painter.drawImage(at, part);
    }
    const QString text = note();
    if (!text.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    const QString mark = loadingMark();
    if (!mark.isEmpty()) {
        // Said in words on a dark band, so that it reads on any picture.
        const QRect band(0, height() - 24, width(), 24);
        painter.fillRect(band, QColor(0, 0, 0, 170));
        painter.setPen(Qt::white);
        painter.drawText(band, Qt::AlignCenter, mark);
    }
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Loupe::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing kept while hidden: the next press decodes afresh.
    picture_.clear();
}

}  // namespace zubrik
