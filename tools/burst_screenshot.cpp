// SPDX-License-Identifier: MIT
// Renders the main window on a burst of three frames shot a second apart, the middle one in
// focus: its line in the list starred as the sharpest, and sent to a slot, so that the star
// stands beside the slot mark; its facts say its figure.
// Usage: zubrik-burst-screenshot OUTPUT.png
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <exiv2/exiv2.hpp>

#include "platform/files/real_file_system.h"
#include "platform/pictures/real_picture_decoder.h"
#include "platform/real_user_interaction.h"
#include "sorting/sorting_session.h"
#include "ui/controls/file_list.h"
#include "ui/focus/focus_ring_style.h"
#include "ui/main/form1.h"

namespace {

// A field of grass stems against a pale sky, sharp or out of focus, shot at the given time.
bool writeFrame(const QString& path, bool sharp, const char* taken) {
    const int width = 800;
    const int height = 533;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(0xc8, 0xd8, 0xe4));
    p.setRenderHint(QPainter::Antialiasing);
    for (int stem = 0; stem < 400; ++stem) {
        const int x = (stem * 37) % width;
        const int top = height / 3 + (stem * 53) % (height / 2);
        p.setPen(QPen(stem % 3 == 0 ? QColor(0x30, 0x50, 0x20) : QColor(0x90, 0xa8, 0x40), 2));
        p.drawLine(x, height, x + (stem % 7) - 3, top);
    }
    p.end();
    if (!sharp) {
        image = image.scaled(image.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (!image.save(path, "JPEG", 90)) return false;
    try {
        auto file = Exiv2::ImageFactory::open(path.toStdString());
        file->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Canon";
        exif["Exif.Image.Model"] = "Canon EOS R6";
        exif["Exif.Photo.DateTimeOriginal"] = taken;
        file->setExifData(exif);
        file->writeMetadata();
    } catch (const Exiv2::Error&) {
        return false;
    }
    return true;
}

// Lets the window finish what it has started (previews, copies, the burst's measures).
bool settle(const zubrik::Form1& window) {
    for (int turn = 0; turn < 10'000 && !window.settled(); ++turn) {
        QApplication::processEvents();
        QThread::msleep(1);
    }
    QApplication::processEvents();
    return window.settled();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    zubrik::setPictureAllocationLimit();
    zubrik::useFocusRingStyle();
    // Made absolute before the sample folder becomes the current one.
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();

    QTemporaryDir folder;
    // A frame alone, the burst of three, and another alone a few minutes later.
    const struct {
        bool sharp;
        const char* taken;
    } frames[] = {{true, "2026:11:03 14:18:40"},
                  {false, "2026:11:03 14:22:05"},
                  {true, "2026:11:03 14:22:06"},
                  {false, "2026:11:03 14:22:07"},
                  {true, "2026:11:03 14:27:31"}};
    int number = 0;
    for (const auto& frame : frames) {
        const QString name =
            QStringLiteral("IMG_%1.jpg").arg(++number + 2040, 4, 10, QLatin1Char('0'));
        if (!writeFrame(folder.filePath(name), frame.sharp, frame.taken)) {
            std::fprintf(stderr, "cannot write the sample %s\n", qPrintable(name));
            return 1;
        }
    }
    QDir(folder.path()).mkdir(QStringLiteral("残す"));
    QDir(folder.path()).mkdir(QStringLiteral("没"));
    QDir::setCurrent(folder.path());

    zubrik::RealFileSystem files;
    zubrik::RealPictureDecoder decoder;
    zubrik::RealUserInteraction user;
    zubrik::Form1 window(files, decoder, user);
    window.show();
    if (!settle(window)) {
        std::fprintf(stderr, "the window did not settle\n");
        return 1;
    }
    window.dirList_Change();
    QApplication::setActiveWindow(&window);
    window.session().destinations().setFolder(
        0, zubrik::FileName::fromText(folder.filePath(QStringLiteral("残す"))));
    window.session().destinations().setFolder(
        1, zubrik::FileName::fromText(folder.filePath(QStringLiteral("没"))));
    auto* list = window.findChild<zubrik::FileList*>(QStringLiteral("filList"));
    if (list == nullptr || !settle(window)) return 1;
    // The sharp frame kept, the blurred one after it dropped; then back on the sharp one.
    const struct {
        int line;
        int slot;
    } copies[] = {{2, 0}, {3, 1}};
    for (const auto& copy : copies) {
        list->setSelected(copy.line, true);
        window.filList_Click();
        if (!settle(window)) return 1;
        window.CopyCmd_Click(copy.slot);
        if (!settle(window)) return 1;
    }
    list->setSelected(2, true);
    window.filList_Click();
    if (!settle(window)) {
        std::fprintf(stderr, "the window did not settle\n");
        return 1;
    }
    if (!window.grab().save(output)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
