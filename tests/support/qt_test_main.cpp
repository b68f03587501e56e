// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/small_blocks.h"
#include "tests/support/real_platform.h"

// Window and picture tests need an application object; they run headless.
int main(int argc, char** argv) {
    zubrik::freeSmallBlocksAtOnce();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // A replaced file goes to the desktop's trash: the tests' trash is their own.
    QTemporaryDir dataHome;
    if (dataHome.isValid()) qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    zubrik::setPictureAllocationLimit();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
