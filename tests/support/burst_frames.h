// SPDX-License-Identifier: MIT
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include "tests/support/exif_bytes.h"

namespace zubrik::test {

// A camera's JPEG of fine texture, sharp or out of focus, shot at the given second of one
// minute: frames a second or two apart are a burst.
inline QByteArray burstFrame(bool sharp, int second) {
    QImage picture(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y,
                             ((x / 3 + y / 3) % 2) != 0 ? qRgb(230, 220, 200) : qRgb(20, 25, 40));
        }
    }
    if (!sharp) {
        picture =
            picture.scaled(picture.size() / 6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 95);
    CameraShot camera;
    camera.dateTaken =
        QStringLiteral("2026:11:03 14:22:%1").arg(second, 2, 10, QLatin1Char('0')).toLatin1();
    return withExif(jpeg, tiffBlock(camera));
}

}  // namespace zubrik::test
