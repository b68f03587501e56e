#include <QApplication>

#include "platform/real_platform.h"
#include "ui/app_icon.h"
#include "ui/main/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zubrik"));
    // Lets Wayland compositors tie the window to the installed menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zubrik.Zubrik"));
    QApplication::setWindowIcon(zubrik::appIcon());
    zubrik::setPictureAllocationLimit();

    zubrik::RealPlatform platform;
    zubrik::Form1 window(platform);
    window.show();
    return QApplication::exec();
}
