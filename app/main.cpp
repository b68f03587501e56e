// SPDX-License-Identifier: MIT
#include <QApplication>

#include "platform/files/real_file_system.h"
#include "platform/pictures/real_picture_decoder.h"
#include "platform/real_user_interaction.h"
#include "platform/small_blocks.h"
#include "ui/app_icon.h"
#include "ui/focus/focus_ring_style.h"
#include "ui/main/form1.h"

int main(int argc, char** argv) {
    zubrik::freeSmallBlocksAtOnce();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zubrik"));
    // Lets Wayland compositors tie the window to the installed menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zubrik.Zubrik"));
    QApplication::setWindowIcon(zubrik::appIcon());
    zubrik::useFocusRingStyle();
    zubrik::setPictureAllocationLimit();

    zubrik::RealFileSystem files;
    zubrik::RealPictureDecoder pictures;
    zubrik::RealUserInteraction user;
    zubrik::Form1 window(files, pictures, user);
    window.show();
    return QApplication::exec();
}
