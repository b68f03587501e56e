// SPDX-License-Identifier: MIT
// Writes the program's icon at one size as a PNG, for the hicolor icon theme.
// Usage: zubrik-render-icon SIZE OUTPUT.png
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>

#include "ui/app_icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE OUTPUT.png\n", argv[0]);
        return 2;
    }
    bool isNumber = false;
    const int size = QString::fromLocal8Bit(argv[1]).toInt(&isNumber);
    if (!isNumber || size < 16 || size > 1024) {
        std::fprintf(stderr, "%s: size must be 16 to 1024, not %s\n", argv[0], argv[1]);
        return 2;
    }
    QGuiApplication app(argc, argv);

    QImage image = zubrik::renderAppIcon(size);
    // The installed 32 x 32 file is the window icon itself, so it gets the same 256 colours.
    if (size == 32) {
        image = image.convertToFormat(QImage::Format_Indexed8);
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
