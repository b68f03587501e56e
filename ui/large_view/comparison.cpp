// SPDX-License-Identifier: MIT
#include "ui/large_view/comparison.h"

namespace zubrik {

namespace {

Comparison::Half other(Comparison::Half half) {
    return half == Comparison::Left ? Comparison::Right : Comparison::Left;
}

QPointF fractionOf(const ViewedPicture& picture) {
    const QSize natural = picture.naturalSize();
    if (natural.isEmpty()) return {0.5, 0.5};
    return {picture.centre().x() / natural.width(), picture.centre().y() / natural.height()};
}

QPointF pointAt(const ViewedPicture& picture, QPointF fraction) {
    const QSize natural = picture.naturalSize();
    return {fraction.x() * natural.width(), fraction.y() * natural.height()};
}

}  // namespace

Comparison::Comparison(PictureDecoder& decoder, QObject* parent)
    : QObject(parent), halves_{Side(decoder), Side(decoder)} {
    for (const Half half : {Left, Right}) {
        Side& side = halves_[half];
        connect(&side.picture, &ViewedPicture::changed, this, [this, half] {
            follow(half);
            emit changed();
        });
        connect(&side.picture, &ViewedPicture::decodingDone, this, &Comparison::tellIfDone);
        connect(&side.peaking, &PicturePeaking::arrived, this, &Comparison::changed);
        connect(&side.peaking, &PicturePeaking::becameIdle, this, &Comparison::tellIfDone);
    }
}

void Comparison::start(const FileName& file, const FileIdentity& identity, const QImage& standIn,
                       QSize natural, QSize box) {
    on_ = true;
    current_ = Left;
    for (Side& side : halves_) side.picture.open(box);
    Side& left = halves_[Left];
    left.identity = identity;
    left.picture.show(file, identity, standIn, natural);
    emit changed();
}

void Comparison::stop() {
    on_ = false;
    for (Side& side : halves_) {
        side.identity = {};
        side.picture.close();
    }
    emit changed();
}

void Comparison::resize(QSize box) {
    if (!on_) return;
    for (Side& side : halves_) side.picture.open(box);
}

void Comparison::setCurrent(Half half) {
    current_ = half;
    emit changed();
}

Comparison::Half Comparison::halfFor(const FileName& file) {
    if (halves_[Right].picture.file().isEmpty() && !file.isEmpty() &&
        !(file == halves_[Left].picture.file())) {
        current_ = Right;
    }
    return current_;
}

void Comparison::show(const FileName& file, const FileIdentity& identity, const QImage& standIn,
                      QSize natural) {
    if (!on_) return;
    Side& side = halves_[halfFor(file)];
    if (file == side.picture.file() && identity == side.identity &&
        side.picture.pictureFile() == file) {
        return;
    }
    side.identity = identity;
    side.picture.show(file, identity, standIn, natural);
    emit changed();
}

void Comparison::await(const FileName& file) {
    if (!on_) return;
    Side& side = halves_[halfFor(file)];
    if (!(file == side.picture.file())) side.picture.await(file);
}

void Comparison::decodeAhead(const std::vector<FileName>& paths) {
    if (on_) halves_[current_].picture.decodeAhead(paths);
}

void Comparison::showActualSize(QPointF fraction) {
    for (Side& side : halves_) side.picture.showActualSize(pointAt(side.picture, fraction));
}

void Comparison::showFitted() {
    for (Side& side : halves_) side.picture.showFitted();
}

void Comparison::panBy(Half half, QPointF devicePixels) {
    ViewedPicture& moved = halves_[half].picture;
    moved.panBy(devicePixels);
    ViewedPicture& beside = halves_[other(half)].picture;
    if (beside.isActualSize()) beside.showActualSize(pointAt(beside, fractionOf(moved)));
}

void Comparison::setPeaking(bool on) {
    for (const Half half : {Left, Right}) {
        halves_[half].peaking.setOn(on);
        follow(half);
    }
    emit changed();
}

void Comparison::follow(Half half) { halves_[half].peaking.follow(halves_[half].picture); }

bool Comparison::isDecoding() const {
    for (const Side& side : halves_) {
        if (side.picture.isDecoding() || side.peaking.isWorking()) return true;
    }
    return false;
}

qint64 Comparison::heldBytes() const {
    qint64 bytes = 0;
    for (const Side& side : halves_) bytes += side.picture.heldBytes() + side.peaking.heldBytes();
    return bytes;
}

void Comparison::tellIfDone() {
    if (!isDecoding()) emit decodingDone();
}

}  // namespace zubrik
