// SPDX-License-Identifier: MIT
// Renders the large view's compare of two frames of a burst, one in focus and one not, and
// the same with focus peaking on, into two PNGs.
// Usage: zubrik-compare-screenshot COMPARE.png PEAKING.png
#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/pictures/real_picture_decoder.h"
#include "ui/large_view/large_view.h"

namespace {

// A heron on a post before a far shore: fine feathers and grain on the bird and post, the
// shore soft already.
QImage scene(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(0, 0, 0, height);
    water.setColorAt(0, QColor(0x9c, 0xb8, 0xc8));
    water.setColorAt(0.45, QColor(0x6c, 0x8c, 0x9c));
    water.setColorAt(1, QColor(0x3c, 0x5a, 0x68));
    p.fillRect(image.rect(), water);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x6c, 0x50));
    p.drawRect(0, height * 3 / 10, width, height / 14);
    // The post, with its grain.
    const QRect post(width / 2 - 40, height / 2, 80, height / 2);
    p.setBrush(QColor(0x6a, 0x50, 0x38));
    p.drawRect(post);
    p.setPen(QPen(QColor(0x3a, 0x28, 0x18), 2));
    for (int x = post.left() + 6; x < post.right(); x += 7) {
        p.drawLine(x, post.top(), x + ((x / 7) % 3) - 1, post.bottom());
    }
    // The bird: a body of fine strokes, a neck, a beak and an eye.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb8, 0xbc, 0xc0));
    p.drawEllipse(QPoint(width / 2, height / 2 - 90), 150, 90);
    p.setPen(QPen(QColor(0x50, 0x54, 0x5c), 2));
    for (int i = 0; i < 60; ++i) {
        const int x = width / 2 - 130 + i * 4;
        p.drawLine(x, height / 2 - 140 + (i % 5) * 6, x + 22, height / 2 - 40);
    }
    p.setPen(QPen(QColor(0xd8, 0xdc, 0xe0), 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(width / 2 + 110, height / 2 - 140, width / 2 + 150, height / 2 - 300);
    p.setPen(QPen(QColor(0xe0, 0xa0, 0x30), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(width / 2 + 150, height / 2 - 300, width / 2 + 240, height / 2 - 290);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(width / 2 + 160, height / 2 - 305), 5, 5);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(width / 2 + 120, height / 2 - 310, width / 2 + 190, height / 2 - 330);
    return image;
}

// The same frame with the focus missed.
QImage outOfFocus(const QImage& image) {
    return image.scaled(image.size() / 6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool settle(const zubrik::LargeView& view) {
    for (int turn = 0; turn < 100'000 && view.isDecoding(); ++turn) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();
    return !view.isDecoding();
}

void press(zubrik::LargeView& view, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&view, &down);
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
        std::fprintf(stderr, "usage: %s COMPARE.png PEAKING.png\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    zubrik::setPictureAllocationLimit();
    QTemporaryDir folder;
    const QImage sharp = scene(2400, 1600);
    std::vector<zubrik::FileName> files;
    const QImage frames[] = {outOfFocus(sharp), sharp};
    for (int i = 0; i < 2; ++i) {
        const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(101 + i));
        frames[i].save(path, "JPEG", 92);
        files.push_back(zubrik::FileName::fromText(path));
    }

    zubrik::RealPictureDecoder pictures;
    zubrik::LargeView view(pictures);
    // What the window does with the view's asks: the line moves and its file is shown.
    int line = 0;
    const auto select = [&](int wanted) {
        line = std::clamp(wanted, 0, int(files.size()) - 1);
        view.showFile(files[size_t(line)], pictures.pictureIdentity(files[size_t(line)]));
        view.setStatus(QFileInfo(files[size_t(line)].shown()).fileName());
    };
    QObject::connect(&view, &zubrik::LargeView::stepAsked, &view,
                     [&](int delta) { select(line + delta); });
    QObject::connect(&view, &zubrik::LargeView::lineAsked, &view,
                     [&](const zubrik::FileName& file, int delta) {
                         const auto at = std::find(files.begin(), files.end(), file);
                         if (at != files.end()) select(int(at - files.begin()) + delta);
                     });
    view.resize(1200, 600);
    view.show();
    select(0);
    if (!settle(view)) return 1;
    press(view, Qt::Key_C);
    if (!settle(view)) return 1;
    // At 1:1 on the bird and its post: the frame in focus tells itself at once.
    press(view, Qt::Key_Z);
    if (!settle(view) || !save(view, argv[1])) return 1;
    // Peaking at 1:1: the strokes of the frame in focus are marked, the other's not.
    press(view, Qt::Key_P);
    if (!settle(view) || !save(view, argv[2])) return 1;
    return 0;
}
