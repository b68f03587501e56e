// SPDX-License-Identifier: MIT
// Renders the main window, with a sample folder open and a picture previewed, into a PNG; with
// a control's name, that control has the focus, as after Tab.
// Usage: zubrik-screenshot OUTPUT.png [CONTROL]
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

#include "platform/files/real_file_system.h"
#include "platform/pictures/real_picture_decoder.h"
#include "platform/real_user_interaction.h"
#include "ui/focus/focus_ring_style.h"
#include "ui/main/form1.h"

namespace {

// A landscape-like sample, so that the preview shows something.
void writeSample(const QString& path, int width, int height, QColor sky) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, sky);
    gradient.setColorAt(1, Qt::white);
    p.fillRect(image.rect(), gradient);
    p.setBrush(QColor(0x3c, 0x90, 0x3c));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(width / 3, height), width / 2, height / 3);
    p.drawEllipse(QPoint(width, height), width / 2, height / 2);
    p.setBrush(QColor(0xff, 0xd0, 0x40));
    p.drawEllipse(QPoint(width * 3 / 4, height / 4), width / 12, width / 12);
    p.end();
    image.save(path, "JPEG", 90);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [CONTROL]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    zubrik::setPictureAllocationLimit();
    zubrik::useFocusRingStyle();
    // Made absolute before the sample folder becomes the current one.
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();

    QTemporaryDir folder;
    writeSample(folder.filePath(QStringLiteral("IMG_0001.jpg")), 800, 600,
                QColor(0x40, 0x80, 0xe0));
    writeSample(folder.filePath(QStringLiteral("IMG_0002.jpg")), 600, 800,
                QColor(0xe0, 0x80, 0x40));
    writeSample(folder.filePath(QStringLiteral("IMG_0003.jpg")), 640, 480,
                QColor(0x80, 0x40, 0xe0));
    QDir(folder.path()).mkdir(QStringLiteral("猫"));
    QDir::setCurrent(folder.path());

    zubrik::RealFileSystem files;
    zubrik::RealPictureDecoder pictures;
    zubrik::RealUserInteraction user;
    zubrik::Form1 window(files, pictures, user);
    window.show();
    window.dirList_Change();
    QApplication::setActiveWindow(&window);
    if (argc == 3) {
        const QString name = QString::fromLocal8Bit(argv[2]);
        auto* control = window.findChild<QWidget*>(name);
        if (control == nullptr) {
            std::fprintf(stderr, "no control named %s\n", argv[2]);
            return 2;
        }
        control->setFocus(Qt::TabFocusReason);
    }
    QApplication::processEvents();
    if (!window.grab().save(output)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
