// SPDX-License-Identifier: MIT
#include "bench/decodes.h"

#include <QImageReader>

#include "core/preview_fit.h"

namespace zubrik::bench {

// Gives both ways of decoding the same target size, fitted to the window's box, so their times and
// results can be compared. Either returns a null image on failure.
QSize shownSize(QSize natural) {
    const PreviewSize fit = fitPreview(natural.width(), natural.height(), kBoxWidth, kBoxHeight);
    return QSize(fit.roundedWidth, fit.roundedHeight);
}

QImage previewPicture(Platform& platform, const QString& path) {
    const LoadedPicture picture = platform.loadPicture(FileName::fromText(path), shownSize);
    return picture.error == ErrorNumber::Success ? picture.image : QImage();
}

QImage fullDecodeScaled(const QString& path) {
    QImageReader reader(path);
    const QImage whole = reader.read();
    if (whole.isNull()) return {};
    // The aspect ratio can be ignored because shownSize has already fitted it.
    return whole.scaled(shownSize(whole.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace zubrik::bench
