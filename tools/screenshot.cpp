// SPDX-License-Identifier: MIT
// Renders the main window, with a sample folder open and a picture previewed, into a PNG; with
// a control's name, that control has the focus, as after Tab; with --marks, five slots have
// their folders and a few pictures have been copied, one of them to two slots (and the status
// area below the window, with what was done, the slots' forecast and the picture's facts, is
// written on its own too if a second file is named).
// Usage: zubrik-screenshot OUTPUT.png [CONTROL]
//        zubrik-screenshot --marks OUTPUT.png [STATUS-AREA.png]
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>

#include "platform/files/real_file_system.h"
#include "platform/pictures/real_picture_decoder.h"
#include "platform/real_user_interaction.h"
#include "sorting/sorting_session.h"
#include "ui/controls/file_list.h"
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

// Lets the window finish the copies and previews it has started, as a user who looks does.
bool settle(const zubrik::Form1& window) {
    for (int turn = 0; turn < 10'000 && !window.settled(); ++turn) {
        QApplication::processEvents();
        QThread::msleep(1);
    }
    QApplication::processEvents();
    return window.settled();
}

// Five slots with their folders, and a few copies: the first picture to two slots, so that its
// line shows two marks, and each slot that had one its count.
bool sortAFew(zubrik::Form1& window, const QDir& folder) {
    const QStringList slotFolders{QStringLiteral("猫"), QStringLiteral("犬"),
                                  QStringLiteral("風景"), QStringLiteral("家族"),
                                  QStringLiteral("没")};
    for (int slot = 0; slot < slotFolders.size(); ++slot) {
        folder.mkdir(slotFolders[slot]);
        window.session().destinations().setFolder(
            slot, zubrik::FileName::fromText(folder.filePath(slotFolders[slot])));
    }
    auto* files = window.findChild<zubrik::FileList*>(QStringLiteral("filList"));
    if (files == nullptr || !settle(window)) return false;
    // Line and slot, in the order a user would go: copying moves on to the next line.
    const struct {
        int line;
        int slot;
    } copies[] = {{0, 0}, {0, 2}, {1, 0}, {2, 1}, {3, 4}, {4, 2}, {5, 0}};
    for (const auto& copy : copies) {
        files->setSelected(copy.line, true);
        window.filList_Click();
        if (!settle(window)) return false;
        window.CopyCmd_Click(copy.slot);
        if (!settle(window)) return false;
    }
    files->setSelected(2, true);
    window.filList_Click();
    return settle(window);
}

}  // namespace

int main(int argc, char** argv) {
    const bool marks = argc >= 3 && std::strcmp(argv[1], "--marks") == 0;
    if (argc != 2 && argc != 3 && !(marks && argc == 4)) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT.png [CONTROL]\n       %s --marks OUTPUT.png "
                     "[STATUS-AREA.png]\n",
                     argv[0], argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    zubrik::setPictureAllocationLimit();
    zubrik::useFocusRingStyle();
    const char* outputArgument = marks ? argv[2] : argv[1];
    // Made absolute before the sample folder becomes the current one.
    const QString output = QFileInfo(QString::fromLocal8Bit(outputArgument)).absoluteFilePath();
    const QString statusOutput = marks && argc == 4
                                     ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath()
                                     : QString();

    QTemporaryDir folder;
    const QColor skies[] = {QColor(0x40, 0x80, 0xe0), QColor(0xe0, 0x80, 0x40),
                            QColor(0x80, 0x40, 0xe0), QColor(0x40, 0xb0, 0xb0),
                            QColor(0xd0, 0x50, 0x80), QColor(0x60, 0x90, 0x40)};
    const QSize sizes[] = {{800, 600}, {600, 800}, {640, 480}, {800, 533}, {533, 800}, {720, 540}};
    const int pictures = marks ? 6 : 3;
    for (int i = 0; i < pictures; ++i) {
        writeSample(
            folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'))),
            sizes[i].width(), sizes[i].height(), skies[i]);
    }
    if (!marks) QDir(folder.path()).mkdir(QStringLiteral("猫"));
    QDir::setCurrent(folder.path());

    zubrik::RealFileSystem files;
    zubrik::RealPictureDecoder decoder;
    zubrik::RealUserInteraction user;
    zubrik::Form1 window(files, decoder, user);
    window.show();
    // The start folder is read on a worker: its lines are there once the window has settled.
    if (!settle(window)) {
        std::fprintf(stderr, "the window did not settle\n");
        return 1;
    }
    window.dirList_Change();
    QApplication::setActiveWindow(&window);
    if (marks) {
        if (!sortAFew(window, QDir(folder.path()))) {
            std::fprintf(stderr, "the copies did not finish\n");
            return 1;
        }
    } else if (argc == 3) {
        const QString name = QString::fromLocal8Bit(argv[2]);
        auto* control = window.findChild<QWidget*>(name);
        if (control == nullptr) {
            std::fprintf(stderr, "no control named %s\n", argv[2]);
            return 2;
        }
        control->setFocus(Qt::TabFocusReason);
    }
    // The preview is decoded on a worker: the picture is there once the window has settled.
    if (!settle(window)) {
        std::fprintf(stderr, "the window did not settle\n");
        return 1;
    }
    if (!window.grab().save(output)) {
        std::fprintf(stderr, "cannot write %s\n", outputArgument);
        return 1;
    }
    if (!statusOutput.isEmpty() && !window.statusBar()->grab().save(statusOutput)) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
