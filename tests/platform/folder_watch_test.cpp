// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

#include "tests/support/real_platform.h"
#include "tests/support/wait_until.h"

namespace zubrik {
namespace {

// A watch tells of changes only once its starter has run, on whichever thread: a list makes
// the watch on the window's thread and sets it on its worker, where a slow volume may take its
// time.
class WatchStarterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    bool make(const QString& name) const {
        QFile file(folder_.filePath(name));
        return file.open(QIODevice::WriteOnly);
    }
    FileName path() const { return FileName::fromText(folder_.path()); }

    QTemporaryDir folder_;
    RealPlatform platform_;
    int told_ = 0;
};

TEST_F(WatchStarterTest, TellsNothingUntilItsStarterHasRun) {
    std::unique_ptr<FolderWatch> watch = platform_.watchFolder(path(), [this] { ++told_; });
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(make(QStringLiteral("before.jpg")));
    // Long enough for an event a started watch would have told.
    QTest::qWait(200);
    EXPECT_EQ(told_, 0);

    std::thread worker(watch->starter());
    worker.join();
    ASSERT_TRUE(make(QStringLiteral("after.jpg")));
    EXPECT_TRUE(test::waitUntil([this] { return told_ > 0; }));
}

TEST_F(WatchStarterTest, AStarterRunTwiceOrAfterItsWatchHasGoneDoesNoHarm) {
    std::unique_ptr<FolderWatch> watch = platform_.watchFolder(path(), [this] { ++told_; });
    ASSERT_NE(watch, nullptr);
    const std::function<void()> start = watch->starter();
    start();
    start();
    ASSERT_TRUE(make(QStringLiteral("one.jpg")));
    EXPECT_TRUE(test::waitUntil([this] { return told_ > 0; }));

    watch.reset();
    // The starter keeps what it needs: run late, on a worker, it touches nothing freed.
    std::thread late(start);
    late.join();
    const int before = told_;
    ASSERT_TRUE(make(QStringLiteral("two.jpg")));
    QTest::qWait(200);
    EXPECT_EQ(told_, before);
}

int openDescriptors() { return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).count()); }

// A watch let go is closed on a thread of its own (a close can wait for the kernel): the
// descriptors still all go, whether the watch or its starter was the last to let go.
TEST_F(WatchStarterTest, AWatchLetGoLeavesNoDescriptorOpen) {
    const int before = openDescriptors();
    std::function<void()> lateStart;
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<FolderWatch> watch = platform_.watchFolder(path(), [this] { ++told_; });
        ASSERT_NE(watch, nullptr);
        std::function<void()> start = watch->starter();
        start();
        if (i == 0) lateStart = start;
    }
    lateStart = nullptr;
    EXPECT_TRUE(test::waitUntil([before] { return openDescriptors() <= before; }))
        << openDescriptors() - before << " still open";
}

}  // namespace
}  // namespace zubrik
