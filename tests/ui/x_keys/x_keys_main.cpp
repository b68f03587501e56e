// SPDX-License-Identifier: MIT
// The keys under a real X server: an Xvfb of this run's own, reached through a link that hands
// each repeated press over late, with Qt on xcb for this process whatever the suite sets.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/real_platform.h"
#include "tests/ui/x_keys/late_press_link.h"
#include "tests/ui/x_keys/x_server.h"
#include "tests/ui/x_keys/x_session.h"

namespace zubrik::test {

namespace {
XSession session;
}

const XSession& xSession() { return session; }

}  // namespace zubrik::test

int main(int argc, char** argv) {
    using namespace zubrik::test;
    // Listing the tests needs no server.
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
    }
    std::unique_ptr<TestXServer> server;
    std::unique_ptr<LatePressLink> link;
    if (!listing) {
        server = std::make_unique<TestXServer>();
        if (!server->isRunning()) {
            session.why = server->why();
        } else {
            link = std::make_unique<LatePressLink>(server->display());
            if (!link->isOpen()) {
                session.why = link->why();
            } else {
                session.serverDisplay = server->display();
                session.link = link.get();
            }
        }
    }
    if (session.link != nullptr) {
        qputenv("DISPLAY", ":" + QByteArray::number(session.link->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The link passes bytes, not the file descriptors that shared memory images come with.
        qputenv("QT_XCB_NO_MITSHM", "1");
    } else {
        if (session.why.empty()) session.why = "listing only";
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        // A replaced file goes to the desktop's trash: the tests' trash is their own.
        QTemporaryDir dataHome;
        if (dataHome.isValid()) qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        zubrik::setPictureAllocationLimit();
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // The application's connection goes before the link and the server it runs through.
    link.reset();
    server.reset();
    return result;
}
