// SPDX-License-Identifier: MIT
// Renders the large view of a sample photo, fitted and at 1:1, into two PNGs.
// Usage: zubrik-view-screenshot FITTED.png ACTUAL.png
#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

#include "platform/pictures/real_picture_decoder.h"
#include "ui/large_view/large_view.h"
#include "ui/large_view/view_legend.h"

namespace {

// A landscape with detail finer than the fitted view shows: a fence of thin posts, and a sign
// whose small print can be read at 1:1 only.
void writeSample(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x40, 0x80, 0xe0));
    sky.setColorAt(1, Qt::white);
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0x90, 0x3c));
    p.drawEllipse(QPoint(width / 3, height), width / 2, height / 3);
    p.drawEllipse(QPoint(width, height), width / 2, height / 2);
    p.setBrush(QColor(0xff, 0xd0, 0x40));
    p.drawEllipse(QPoint(width * 3 / 4, height / 4), width / 12, width / 12);
    p.setPen(QPen(QColor(0x60, 0x40, 0x20), 2));
    // The posts are 2 pixels wide and 9 apart. Shown whole in main's 960 by 600 view, the 3600 by
    // 2400 sample shrinks to a quarter or less, which leaves a post at most half a pixel wide.
    for (int x = 0; x < width; x += 9) p.drawLine(x, height * 7 / 10, x, height * 7 / 10 + 60);
    p.drawLine(0, height * 7 / 10 + 15, width, height * 7 / 10 + 15);
    // In the 3600 by 2400 sample the sign starts at 1440, 1200 and its centre lies 260 right and
    // 100 down from there, at 1700, 1300. The click in main repeats these fractions and offsets,
    // so both change together.
    const QRect sign(width * 2 / 5, height / 2, 520, 200);
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(QColor(0xf8, 0xf4, 0xe8));
    p.drawRect(sign);
    QFont font = p.font();
    font.setPixelSize(44);
    p.setFont(font);
    p.drawText(sign.adjusted(20, 10, -20, -100), Qt::AlignCenter, QStringLiteral("Zubrik"));
    font.setPixelSize(16);
    p.setFont(font);
    p.drawText(sign.adjusted(20, 100, -20, -10), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Pictures sorted by hand, one key each. At 1:1 every pixel of "
                              "the photo is one pixel of the screen."));
    p.end();
    image.save(path, "JPEG", 92);
}

// True once the view has stopped decoding. The bound counts wake-ups, not time.
bool settle(const zubrik::LargeView& view) {
    // Asleep until the worker's result comes, as the program's own event loop is.
    for (int turn = 0; turn < 100'000 && view.isDecoding(); ++turn) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Events still queued are handled first, then the view is asked afresh, in case one of them
    // started a decode.
    QApplication::processEvents();
    return !view.isDecoding();
}

bool save(zubrik::LargeView& view, const char* output) {
    const QString path = QFileInfo(QString::fromLocal8Bit(output)).absoluteFilePath();
    if (view.grab().save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", output);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FITTED.png ACTUAL.png\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    zubrik::setPictureAllocationLimit();
    QTemporaryDir folder;
    const QString sample = folder.filePath(QStringLiteral("IMG_0001.jpg"));
    writeSample(sample, 3600, 2400);

    zubrik::RealPictureDecoder pictures;
    zubrik::LargeView view(pictures);
    view.resize(960, 600);
    view.show();
    view.showFile(zubrik::FileName::fromText(sample));
    view.setStatus(QStringLiteral("IMG_0001.jpg"));
    // What the sorting window would give it: the facts, the keys' folders, one of them marked.
    zubrik::ViewLegend legend(&view);
    zubrik::SortingAids aids;
    aids.facts = QStringLiteral(
        "1/250 s・f/8・ISO 200・35 mm・3600×2400・2.1 MB・2026-11-03 14:22・"
        "Canon EOS R6");
    aids.folders = {QStringLiteral("猫"), QStringLiteral("犬"), QStringLiteral("風景"),
                    QStringLiteral("家族"), QStringLiteral("没")};
    aids.sentTo = {2};
    legend.setAids(aids);
    if (!settle(view) || !save(view, argv[1])) return 1;

    // A click on the sign shows it at 1:1.
    const QRectF shown = view.pictureRect();
    const QPointF sign(shown.left() + shown.width() * (2.0 / 5 + 260.0 / 3600),
                       shown.top() + shown.height() * (0.5 + 100.0 / 2400));
    QMouseEvent press(QEvent::MouseButtonPress, sign, view.mapToGlobal(sign), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, sign, view.mapToGlobal(sign), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QApplication::sendEvent(&view, &release);
    if (!settle(view) || !save(view, argv[2])) return 1;
    return 0;
}
