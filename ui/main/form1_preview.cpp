// The preview: the selected picture fitted into the box, decoded at the size it is shown.
#include <QWindow>

#include <cmath>

#include "core/preview_fit.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"
#include "ui/main/form1.h"
#include "ui/paths.h"

namespace zubrik {

namespace {
// Shows the selected file's picture, fitted within the limits held in state_. One fit serves
// twice: multiplied by the pixel ratio it tells the loader how large to decode, and unscaled it
// sizes the box. picLoaded ends true only when a picture is shown; an empty list or a failed load
// clears both it and the box.
constexpr int kPreviewLeft = 144;
constexpr int kPreviewTop = 32;
}  // namespace

void Form1::ShowPreview() {
    if (filList->listCount() == 0) {
        Picture1->clearPicture();
        state_.picLoaded = false;
        return;
    }
    Picture1->hide();

    const double maxWidth = state_.maxWidth;
    const double maxHeight = state_.maxHeight;
    const qreal pixelRatio = devicePixelRatioF();
    const auto fit = [&](QSize natural) {
        return fitPreview(natural.width(), natural.height(), maxWidth, maxHeight);
    };
    // Decoding straight at the shown size lets JPEG skip most of its work.
    const DecodeSizeFor decodeSize = [&](QSize natural) {
        const PreviewSize shown = fit(natural);
        // Each side is at least one pixel: a height of 0.2 at ratio 1 rounds to 0 and is raised to
        // 1.
        return QSize(std::max(1L, std::lround(shown.width * pixelRatio)),
                     std::max(1L, std::lround(shown.height * pixelRatio)));
    };
    LoadedPicture picture =
        platform_.loadPicture(joinPath(filList->path(), filList->fileName()), decodeSize);
    if (picture.error != ErrorNumber::Success || picture.image.isNull()) {
        Picture1->clearPicture();
        state_.picLoaded = false;
        platform_.messageBox(this, QStringLiteral("イメージファイルが異常です"));
        return;
    }

    Image1->resize(picture.naturalSize);
    const PreviewSize shown = fit(picture.naturalSize);
    Picture1->setGeometry(kPreviewLeft, kPreviewTop, shown.roundedWidth, shown.roundedHeight);
    Picture1->show();
    // The image holds device pixels, so it must carry the ratio to be drawn at the box's size: 600
    // pixels at ratio 1.5 cover 400 units.
    picture.image.setDevicePixelRatio(pixelRatio);
    Picture1->setPicture(picture.image);
    state_.picLoaded = true;
}

}  // namespace zubrik
