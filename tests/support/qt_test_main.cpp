#include <QApplication>

#include <gtest/gtest.h>

#include "platform/real_platform.h"

// Window and picture tests need an application object; they run headless.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    zubrik::setPictureAllocationLimit();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
