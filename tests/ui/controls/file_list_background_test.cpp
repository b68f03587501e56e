// SPDX-License-Identifier: MIT
// The file list reading its folder on its worker: the lines come a moment later, only the
// latest reading asked for counts, and the reading is not done on the GUI thread.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/file_name.h"
#include "tests/support/held_folder.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/wait_until.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::waitUntil;

QStringList lines(const FileList& list) {
    QStringList texts;
    for (int i = 0; i < list.listCount(); ++i) texts.append(list.lineText(i));
    return texts;
}

// Holds each listing on the worker until the test lets it go; those on the GUI thread pass.
class Gate {
public:
    void hold(RecordingPlatform& platform) {
        QThread* const gui = QThread::currentThread();
        platform.beforeOperation = [this, gui](Operation operation, const FileName&) {
            if (operation != Operation::ListFolder || QThread::currentThread() == gui) return;
            std::unique_lock lock(mutex_);
            const int mine = ++entered_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return allowed_ >= mine; });
        };
    }
    // Until the worker has begun that many listings.
    void waitForListings(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_ >= count; });
    }
    // Lets that many listings go, counted from the first.
    void allow(int count) {
        const std::lock_guard lock(mutex_);
        allowed_ = count;
        changed_.notify_all();
    }
    void open() { allow(1 << 30); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    int allowed_ = 0;
};

class FileListBackgroundTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        for (const char* name : {"one", "two", "three"}) {
            ASSERT_TRUE(QDir(folder_.path()).mkdir(name));
            QFile file(folder_.filePath(QStringLiteral("%1/%1.jpg").arg(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override { platform_.beforeOperation = nullptr; }
    FileName sub(const char* name) const {
        return FileName::fromText(folder_.filePath(QString::fromUtf8(name)));
    }

    QTemporaryDir folder_;
    RecordingPlatform platform_;
};

TEST_F(FileListBackgroundTest, TheLinesComeFromTheWorkerWithNothingSelected) {
    std::mutex mutex;
    std::vector<QThread*> listedOn;
    platform_.beforeOperation = [&](Operation operation, const FileName&) {
        const std::lock_guard lock(mutex);
        if (operation == Operation::ListFolder) listedOn.push_back(QThread::currentThread());
    };
    FileList list(platform_);
    list.setPath(sub("two"), Listing::Wait);
    list.setSelected(0, true);
    QSignalSpy listed(&list, &FileList::listed);
    QSignalSpy clicks(&list, &FileList::clicked);

    list.setPath(sub("one"), Listing::InBackground);
    EXPECT_TRUE(list.isListing());
    EXPECT_EQ(list.listCount(), 0);  // not the old folder's lines under the new folder
    EXPECT_EQ(list.path(), sub("one"));

    ASSERT_TRUE(waitUntil([&] { return listed.count() == 1; }));
    EXPECT_FALSE(list.isListing());
    EXPECT_EQ(lines(list), QStringList{"one.jpg"});
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(clicks.count(), 0);
    const std::lock_guard lock(mutex);
    ASSERT_EQ(listedOn.size(), 2u);
    EXPECT_EQ(listedOn[0], QThread::currentThread());
    EXPECT_NE(listedOn[1], QThread::currentThread());
}

TEST_F(FileListBackgroundTest, ANewerFolderSupersedesTheOneStillWaiting) {
    Gate gate;
    gate.hold(platform_);
    FileList list(platform_);
    QSignalSpy listed(&list, &FileList::listed);

    list.setPath(sub("one"), Listing::InBackground);
    gate.waitForListings(1);  // the worker is inside the first reading
    list.setPath(sub("two"), Listing::InBackground);
    list.setPath(sub("three"), Listing::InBackground);
    gate.open();

    ASSERT_TRUE(waitUntil([&] { return listed.count() == 1; }));
    EXPECT_EQ(lines(list), QStringList{"three.jpg"});
    // The first reading ran and was dropped; the second never ran.
    EXPECT_EQ(platform_.calls(Operation::ListFolder, sub("one")), 1);
    EXPECT_EQ(platform_.calls(Operation::ListFolder, sub("two")), 0);
    EXPECT_EQ(platform_.calls(Operation::ListFolder, sub("three")), 1);
}

TEST_F(FileListBackgroundTest, AFolderListedAtOnceOutranksOneStillOnTheWorker) {
    Gate gate;
    gate.hold(platform_);
    FileList list(platform_);
    QSignalSpy listed(&list, &FileList::listed);
    QSignalSpy changes(&list, &FileList::changedOutside);

    list.setPath(sub("one"), Listing::InBackground);
    gate.waitForListings(1);
    list.setPath(sub("two"), Listing::Wait);
    EXPECT_FALSE(list.isListing());
    EXPECT_EQ(lines(list), QStringList{"two.jpg"});

    gate.allow(1);
    list.reread(Listing::InBackground);
    // The worker is on the second reading, so the first one's lines wait in the queue.
    gate.waitForListings(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(listed.count(), 0);
    EXPECT_EQ(lines(list), QStringList{"two.jpg"});

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 1; }));
    EXPECT_EQ(listed.count(), 0);
    EXPECT_EQ(lines(list), QStringList{"two.jpg"});
    EXPECT_EQ(list.path(), sub("two"));
}

TEST_F(FileListBackgroundTest, AListGoneWhileItsFolderIsReadTakesNothingWithIt) {
    Gate gate;
    gate.hold(platform_);
    {
        FileList list(platform_);
        list.setPath(sub("one"), Listing::InBackground);
        gate.waitForListings(1);
        gate.open();
    }
    // The list waited for its worker: nothing of it is left to be called.
    QTest::qWait(0);
    EXPECT_EQ(platform_.calls(Operation::ListFolder, sub("one")), 1);
}

// The list says once that nothing is to come from its worker any more, after what the reading
// brought, and only when nothing is: not for a reading that a later one overtook.
TEST_F(FileListBackgroundTest, ListingDoneIsToldOnceNothingIsToCome) {
    struct Case {
        const char* name;
        std::function<void(FileList&, test::HeldFolder&)> act;
        QStringList told;
    };
    const std::vector<Case> cases{
        {"a folder's first lines",
         [&](FileList& list, test::HeldFolder& held) {
             list.setPath(sub("one"), Listing::InBackground);
             ASSERT_TRUE(held.reached());
             held.release();
         },
         {"listed", "done"}},
        {"a folder overtaken by a newer one",
         [&](FileList& list, test::HeldFolder& held) {
             list.setPath(sub("one"), Listing::InBackground);
             ASSERT_TRUE(held.reached());
             list.setPath(sub("two"), Listing::InBackground);
             list.setPath(sub("three"), Listing::InBackground);
             held.release();
         },
         {"listed", "done"}},
        {"a reading for a change from outside",
         [&](FileList& list, test::HeldFolder&) {
             list.setPath(sub("two"), Listing::Wait);
             list.reread(Listing::InBackground);
         },
         {"changed", "done"}},
        // The held reading is done once a later one has come through the worker.
        {"a folder dropped for one listed here and now",
         [&](FileList& list, test::HeldFolder& held) {
             list.setPath(sub("one"), Listing::InBackground);
             ASSERT_TRUE(held.reached());
             list.setPath(sub("two"), Listing::Wait);
             held.release();
             list.reread(Listing::InBackground);
         },
         {"done", "changed", "done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileList list(platform_);
        QStringList told;
        QObject::connect(&list, &FileList::listed, [&] { told << "listed"; });
        QObject::connect(&list, &FileList::changedOutside, [&] { told << "changed"; });
        QObject::connect(&list, &FileList::listingDone,
                         [&] { told << (list.isListing() ? "done while listing" : "done"); });
        {
            test::HeldFolder held(platform_, sub("one"));
            c.act(list, held);
            ASSERT_TRUE(waitUntil([&] { return !list.isListing(); }));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(told, c.told);
    }
}

}  // namespace
}  // namespace zubrik
