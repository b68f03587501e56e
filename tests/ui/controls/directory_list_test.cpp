// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/file_name.h"
#include "tests/support/held_folder.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "ui/controls/directory_list.h"

namespace zubrik {
namespace {

QStringList texts(const DirectoryList& list) {
    QStringList result;
    for (int i = 0; i < list.count(); ++i) {
        result.append(list.item(i)->text());
    }
    return result;
}

// The path a line stands for, as the bytes its item holds.
FileName folderOf(const QListWidgetItem* item) {
    return FileName::fromBytes(item->data(Qt::UserRole).toByteArray());
}

QList<FileName> folders(const DirectoryList& list) {
    QList<FileName> result;
    for (int i = 0; i < list.count(); ++i) {
        result.append(folderOf(list.item(i)));
    }
    return result;
}

FileName in(const FileName& folder, const char* name) {
    return folder.joined(FileName::fromText(QString::fromUtf8(name)));
}

// The same path with text added to its bytes, as it might be typed ("/..", "//").
FileName plus(const FileName& path, const char* added) {
    return FileName::fromBytes(path.bytes() + added);
}

const FileName kRoot = FileName::fromText("/");

// A temporary tree: <tmp>/top/mid with subfolders zeta, Alpha, beta, a hidden one and a file.
class DirectoryListTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        base_ = FileName::fromText(QDir::cleanPath(tmp_.path()));
        top_ = in(base_, "top");
        mid_ = in(top_, "mid");
        ASSERT_TRUE(test::makeFolder(top_));
        ASSERT_TRUE(test::makeFolder(mid_));
        for (const char* sub : {"zeta", "Alpha", "beta", ".hidden"}) {
            ASSERT_TRUE(test::makeFolder(in(mid_, sub)));
        }
        test::writeFile(in(mid_, "picture.jpg"), {});
    }

    // The lines expected above and at the open folder, root first.
    QList<FileName> chainTo(const FileName& folder) const {
        QList<FileName> chain{kRoot};
        QByteArray walked;
        for (const QByteArray& part : folder.bytes().split('/')) {
            if (!part.isEmpty()) {
                walked += "/" + part;
                chain.append(FileName::fromBytes(walked));
            }
        }
        return chain;
    }

    QTemporaryDir tmp_;
    FileName base_, top_, mid_;
    RecordingPlatform platform_;
};

TEST_F(DirectoryListTest, StartsEmpty) {
    DirectoryList list(platform_);
    EXPECT_EQ(list.path(), FileName());
    EXPECT_EQ(list.count(), 0);
}

TEST_F(DirectoryListTest, ShowsParentsThenTheFolderThenSortedSubfolders) {
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(mid_));
    EXPECT_EQ(list.path(), mid_);

    const QList<FileName> chain = chainTo(mid_);
    QList<FileName> expectedFolders = chain;
    expectedFolders << in(mid_, "Alpha") << in(mid_, "beta") << in(mid_, "zeta");
    EXPECT_EQ(folders(list), expectedFolders);

    QStringList expectedTexts{"/"};
    expectedTexts << mid_.shown().split('/', Qt::SkipEmptyParts) << "Alpha"
                  << "beta"
                  << "zeta";
    EXPECT_EQ(texts(list), expectedTexts);

    EXPECT_EQ(list.currentRow(), chain.size() - 1);
    EXPECT_TRUE(list.currentItem()->isSelected());
}

// A folder's long name is cut short with an ellipsis within the list's width; the list does not
// grow sideways for it.
TEST_F(DirectoryListTest, ALongFolderNameEndsInAnEllipsisWithinTheList) {
    const FileName longOne = in(mid_, "a-folder-whose-name-is-far-longer-than-the-list-is-wide");
    ASSERT_TRUE(test::makeFolder(longOne));
    DirectoryList list(platform_);
    list.resize(121, 202);  // as in the window
    list.show();
    ASSERT_TRUE(list.setPath(mid_));
    QCoreApplication::processEvents();
    list.doItemsLayout();
    EXPECT_NE(list.textElideMode(), Qt::ElideNone);
    const QList<FileName> lines = folders(list);
    const int row = static_cast<int>(lines.indexOf(longOne));
    ASSERT_GE(row, 0);
    const QRect line = list.visualItemRect(list.item(row));
    EXPECT_LE(line.right(), list.viewport()->width()) << "drawn past the list's edge";
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
}

TEST_F(DirectoryListTest, RootHasNoParentsAndNoDoubledSeparators) {
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(kRoot));
    EXPECT_EQ(list.path(), kRoot);
    ASSERT_GE(list.count(), 2);  // "/" holds at least the temporary folder's parents
    EXPECT_EQ(list.item(0)->text(), "/");
    EXPECT_EQ(list.currentRow(), 0);
    for (int i = 1; i < list.count(); ++i) {
        EXPECT_EQ(folderOf(list.item(i)).shown(), "/" + list.item(i)->text());
    }
    EXPECT_TRUE(texts(list).contains(base_.shown().split('/', Qt::SkipEmptyParts).first()));
}

TEST_F(DirectoryListTest, PathIsCleaned) {
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(plus(mid_, "/../mid/./zeta/..")));
    EXPECT_EQ(list.path(), mid_);
    ASSERT_TRUE(list.setPath(plus(top_, "//")));
    EXPECT_EQ(list.path(), top_);
}

TEST_F(DirectoryListTest, ChangedOnlyWhenTheOpenFolderIsAnotherOne) {
    DirectoryList list(platform_);
    QSignalSpy changes(&list, &DirectoryList::changed);
    ASSERT_TRUE(list.setPath(mid_));
    EXPECT_EQ(changes.count(), 1);

    ASSERT_TRUE(test::makeFolder(in(mid_, "new")));
    ASSERT_TRUE(list.setPath(plus(mid_, "/")));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(texts(list).contains("new"));  // opening the same folder re-reads it

    ASSERT_TRUE(list.setPath(top_));
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(DirectoryListTest, FolderThatCannotBeOpenedChangesNothing) {
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(mid_));
    const QList<FileName> before = folders(list);
    QSignalSpy changes(&list, &DirectoryList::changed);

    EXPECT_FALSE(list.setPath(in(mid_, "missing")));
    EXPECT_FALSE(list.setPath(FileName()));
    platform_.failWith(Operation::ListFolder, ErrorNumber::DiskNotReady);
    EXPECT_FALSE(list.setPath(top_));

    EXPECT_EQ(list.path(), mid_);
    EXPECT_EQ(folders(list), before);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(DirectoryListTest, DoubleClickOrEnterOpensTheLinesFolder) {
    enum class How { DoubleClick, Return, Enter };
    struct Case {
        const char* name;
        How how;
        QString line;  // text of the line opened
        FileName expected;
    };
    const std::vector<Case> cases = {
        {"double-click a subfolder", How::DoubleClick, "beta", in(mid_, "beta")},
        {"double-click a parent", How::DoubleClick, "top", top_},
        {"double-click the root", How::DoubleClick, "/", kRoot},
        {"return on a subfolder", How::Return, "zeta", in(mid_, "zeta")},
        {"keypad enter on a parent", How::Enter, "top", top_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryList list(platform_);
        list.resize(300, 400);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        ASSERT_TRUE(list.setPath(mid_));
        QSignalSpy changes(&list, &DirectoryList::changed);

        const QList<QListWidgetItem*> found = list.findItems(c.line, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        if (c.how == How::DoubleClick) {
            // A real double-click arrives as a click and then the double-click; QTest's
            // mouseDClick sends only the latter.
            const QPoint centre = list.visualItemRect(found.first()).center();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        } else {
            list.setCurrentItem(found.first());
            QTest::keyClick(&list, c.how == How::Return ? Qt::Key_Return : Qt::Key_Enter,
                            c.how == How::Enter ? Qt::KeypadModifier : Qt::NoModifier);
        }
        // Read on the worker: the folder opens once its subfolders are there.
        ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
        EXPECT_EQ(list.path(), c.expected);
        EXPECT_EQ(changes.count(), 1);
        EXPECT_EQ(folderOf(list.currentItem()), c.expected);
    }
}

TEST_F(DirectoryListTest, ArrowKeysMoveTheHighlightWithoutOpening) {
    DirectoryList list(platform_);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(list.setPath(mid_));
    QSignalSpy changes(&list, &DirectoryList::changed);
    const int openRow = list.currentRow();

    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentRow(), openRow + 1);
    EXPECT_EQ(list.path(), mid_);
    EXPECT_EQ(changes.count(), 0);
}

// ア in Shift-JIS sorts after イ by its bytes but before it as shown; lines go as shown.
TEST_F(DirectoryListTest, FoldersNamedInShiftJisAreShownReadablyAndOpenedByTheirBytes) {
    const FileName shiftJis = plus(mid_, "/\x83\x41");
    ASSERT_EQ(mkdir(shiftJis.data(), 0755), 0);
    // QTemporaryDir cannot remove a name that is not UTF-8.
    const std::unique_ptr<const char, int (*)(const char*)> removed(shiftJis.data(), rmdir);
    ASSERT_TRUE(test::makeFolder(in(mid_, "イ")));

    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(mid_));
    const QStringList shown = texts(list);
    ASSERT_GE(shown.size(), 5);
    EXPECT_EQ(shown.mid(shown.size() - 5),
              (QStringList{"Alpha", "beta", "zeta", QStringLiteral("ア"), QStringLiteral("イ")}));

    const FileName folder = folders(list).at(shown.size() - 2);
    EXPECT_EQ(folder.bytes(), shiftJis.bytes());
    ASSERT_TRUE(list.setPath(folder));
    EXPECT_EQ(list.path().bytes(), shiftJis.bytes());
    EXPECT_EQ(list.currentItem()->text(), QStringLiteral("ア"));
}

// Subfolders made, removed and renamed from outside come and go; the line the user is on stays.
TEST_F(DirectoryListTest, FollowsSubfoldersMadeAndRemovedFromOutside) {
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(mid_));
    const QList<FileName> chain = chainTo(mid_);
    list.setCurrentRow(static_cast<int>(chain.size()) + 2);  // on zeta
    ASSERT_EQ(folderOf(list.currentItem()), in(mid_, "zeta"));
    QSignalSpy changes(&list, &DirectoryList::changed);

    ASSERT_TRUE(test::makeFolder(in(mid_, "gamma")));
    ASSERT_EQ(rmdir(in(mid_, "Alpha").bytes().constData()), 0);
    ASSERT_EQ(rename(in(mid_, "beta").bytes().constData(), in(mid_, "Omega").bytes().constData()),
              0);
    test::writeFile(in(mid_, "not a folder.jpg"), {});

    QList<FileName> expected = chain;
    expected << in(mid_, "gamma") << in(mid_, "Omega") << in(mid_, "zeta");
    ASSERT_TRUE(test::waitUntil([&] { return folders(list) == expected; }))
        << texts(list).join(u' ').toStdString();
    EXPECT_EQ(folderOf(list.currentItem()), in(mid_, "zeta"));
    EXPECT_EQ(list.path(), mid_);
    EXPECT_EQ(changes.count(), 0);  // the open folder is the same one
}

TEST_F(DirectoryListTest, WithoutAWatchRereadShowsANewSubfolder) {
    platform_.failWith(Operation::WatchFolder, ErrorNumber::DiskNotReady);
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(mid_));
    EXPECT_EQ(platform_.calls(Operation::WatchFolder), 1);
    ASSERT_TRUE(test::makeFolder(in(mid_, "new")));

    list.reread();

    QList<FileName> expected = chainTo(mid_);
    expected << in(mid_, "Alpha") << in(mid_, "beta") << in(mid_, "new") << in(mid_, "zeta");
    EXPECT_EQ(folders(list), expected);
    EXPECT_EQ(folderOf(list.currentItem()), mid_);
}

TEST_F(DirectoryListTest, AnOpenFolderThatHasGoneKeepsItsLinesOnReread) {
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(in(mid_, "zeta")));
    const QList<FileName> before = folders(list);
    ASSERT_EQ(rmdir(in(mid_, "zeta").bytes().constData()), 0);

    list.reread();

    EXPECT_EQ(folders(list), before);
    EXPECT_EQ(list.path(), in(mid_, "zeta"));
}

// A reading of the open folder still on the worker when another folder is opened is dropped:
// the lines stay the new folder's.
TEST_F(DirectoryListTest, ABackgroundRereadOfAFolderLeftIsDropped) {
    QThread* const gui = QThread::currentThread();
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;  // readings on the worker so far
    int allowed = 0;  // how many of them may go on
    platform_.beforeOperation = [&](Operation operation, const FileName&) {
        if (operation != Operation::ListFolder || QThread::currentThread() == gui) return;
        std::unique_lock lock(mutex);
        const int mine = ++entered;
        changed.notify_all();
        changed.wait(lock, [&] { return allowed >= mine; });
    };
    const auto waitForEntered = [&](int count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered >= count; });
    };
    const auto allow = [&](int count) {
        const std::lock_guard lock(mutex);
        allowed = count;
        changed.notify_all();
    };
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(mid_));
    list.reread(Listing::InBackground);
    waitForEntered(1);
    ASSERT_TRUE(list.setPath(top_));
    EXPECT_FALSE(list.isListing());
    QList<FileName> expected = chainTo(top_);
    expected << mid_;
    ASSERT_EQ(folders(list), expected);
    // Each filling of the list starts by clearing it.
    QSignalSpy fills(list.model(), &QAbstractItemModel::modelReset);

    allow(1);
    list.reread(Listing::InBackground);
    // The worker is on the second reading, so the first one's result waits in the queue.
    waitForEntered(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(folders(list), expected);
    EXPECT_EQ(fills.count(), 0);

    allow(2);
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    platform_.beforeOperation = nullptr;
    EXPECT_EQ(folders(list), expected);
    EXPECT_EQ(list.path(), top_);
    EXPECT_EQ(fills.count(), 1);  // the later reading only
}

// A folder opened from a line is read on the worker: the window's events go on while it is
// held, and the lines, changed() and opened() come once it is let go.
TEST_F(DirectoryListTest, OpeningALineReadsTheFolderWhileTheEventsGoOn) {
    DirectoryList list(platform_);
    list.resize(300, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(list.setPath(mid_));
    const QList<FileName> before = folders(list);
    QSignalSpy changes(&list, &DirectoryList::changed);
    QSignalSpy opened(&list, &DirectoryList::opened);
    test::HeldFolder held(platform_, top_);

    const QList<QListWidgetItem*> line = list.findItems("top", Qt::MatchExactly);
    ASSERT_EQ(line.size(), 1);
    list.setCurrentItem(line.first());
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(held.reached());
    bool ticked = false;
    QTimer::singleShot(0, &list, [&] { ticked = true; });
    EXPECT_TRUE(test::waitUntil([&] { return ticked; }));
    EXPECT_TRUE(list.isListing());
    EXPECT_EQ(list.path(), mid_);
    EXPECT_EQ(folders(list), before);
    EXPECT_EQ(changes.count(), 0);

    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    QList<FileName> expected = chainTo(top_);
    expected << mid_;
    EXPECT_EQ(folders(list), expected);
    EXPECT_EQ(list.path(), top_);
    EXPECT_EQ(folderOf(list.currentItem()), top_);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(held.readOnGuiThread(), 0);
}

// Only the latest open counts: an older one let go after a newer was asked for shows nothing.
TEST_F(DirectoryListTest, ANewerOpenWinsOverAnOlderOneStillReading) {
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(mid_));
    QSignalSpy changes(&list, &DirectoryList::changed);
    QSignalSpy opened(&list, &DirectoryList::opened);
    QSignalSpy failed(&list, &DirectoryList::openFailed);
    test::HeldFolder held(platform_, top_);
    list.open(top_);
    ASSERT_TRUE(held.reached());
    const quint64 newer = list.open(in(mid_, "beta"));
    // Each filling of the list starts by clearing it.
    QSignalSpy fills(list.model(), &QAbstractItemModel::modelReset);

    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.path(), in(mid_, "beta"));
    EXPECT_EQ(folders(list), chainTo(in(mid_, "beta")));
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<quint64>(), newer);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(fills.count(), 1);
}

// Opening here and now drops an open still reading, as it drops a reading of the open folder.
TEST_F(DirectoryListTest, SetPathDropsAnOpenStillReading) {
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(mid_));
    test::HeldFolder held(platform_, top_);
    QSignalSpy opened(&list, &DirectoryList::opened);
    list.open(top_);
    ASSERT_TRUE(held.reached());
    ASSERT_TRUE(list.setPath(in(mid_, "zeta")));
    EXPECT_FALSE(list.isListing());

    held.release();
    // The open's reading is done once a later one has come through the worker.
    list.reread(Listing::InBackground);
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.path(), in(mid_, "zeta"));
    EXPECT_EQ(opened.count(), 0);
}

// A change from outside (or F5) while another folder is being opened leaves the open to come.
TEST_F(DirectoryListTest, ARereadWhileOpeningLeavesTheOpenToCome) {
    for (const Listing how : {Listing::InBackground, Listing::Wait}) {
        SCOPED_TRACE(how == Listing::Wait ? "here and now" : "in the background");
        DirectoryList list(platform_);
        ASSERT_TRUE(list.setPath(mid_));
        test::HeldFolder held(platform_, top_);
        QSignalSpy opened(&list, &DirectoryList::opened);
        const quint64 request = list.open(top_);
        ASSERT_TRUE(held.reached());
        list.reread(how);
        EXPECT_TRUE(list.isOpening());

        held.release();
        ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
        EXPECT_EQ(list.path(), top_);
        ASSERT_EQ(opened.count(), 1);
        EXPECT_EQ(opened.at(0).at(0).value<quint64>(), request);
    }
}

// An open tries its folders in turn and opens the first that can be; with none, it says so and
// changes nothing.
TEST_F(DirectoryListTest, AnOpenTakesTheFirstFolderThatCanBeOpened) {
    const FileName missing = in(mid_, "missing");
    struct Case {
        const char* name;
        std::vector<FileName> tried;
        FileName opened;  // empty: none can be
    };
    const std::vector<Case> cases{
        {"the folder itself", {top_}, top_},
        {"a missing folder", {missing}, {}},
        {"a missing folder, then another", {missing, in(missing, "deeper"), top_}, top_},
        {"the first of two that can be", {in(mid_, "zeta"), top_}, in(mid_, "zeta")},
        {"empty entries skipped", {FileName(), top_}, top_},
        {"nothing to try", {}, {}},
        {"only an empty entry", {FileName()}, {}},
        {"a file is no folder", {in(mid_, "picture.jpg")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryList list(platform_);
        ASSERT_TRUE(list.setPath(mid_));
        const QList<FileName> before = folders(list);
        QSignalSpy changes(&list, &DirectoryList::changed);
        QSignalSpy opened(&list, &DirectoryList::opened);
        QSignalSpy failed(&list, &DirectoryList::openFailed);

        const quint64 request = list.open(c.tried);
        EXPECT_TRUE(list.isOpening());
        ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
        if (c.opened.isEmpty()) {
            EXPECT_EQ(list.path(), mid_);
            EXPECT_EQ(folders(list), before);
            EXPECT_EQ(changes.count(), 0);
            EXPECT_EQ(opened.count(), 0);
            ASSERT_EQ(failed.count(), 1);
            EXPECT_EQ(failed.at(0).at(0).value<quint64>(), request);
        } else {
            EXPECT_EQ(list.path(), c.opened);
            EXPECT_EQ(folderOf(list.currentItem()), c.opened);
            EXPECT_EQ(changes.count(), 1);
            ASSERT_EQ(opened.count(), 1);
            EXPECT_EQ(opened.at(0).at(0).value<quint64>(), request);
            EXPECT_EQ(failed.count(), 0);
        }
    }
}

// Opening the open folder again reads it anew without a change; a relative path is taken
// from the process's current folder.
TEST_F(DirectoryListTest, AnOpenOfTheSameFolderRereadsItAndARelativeOneStartsAtTheCurrent) {
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(mid_));
    QSignalSpy changes(&list, &DirectoryList::changed);
    QSignalSpy opened(&list, &DirectoryList::opened);
    ASSERT_TRUE(test::makeFolder(in(mid_, "new")));
    list.open(plus(mid_, "/"));
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    EXPECT_TRUE(texts(list).contains("new"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(opened.count(), 1);

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(top_.shown()));
    list.open(FileName::fromText("mid/zeta"));
    QDir::setCurrent(previous);
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    EXPECT_EQ(list.path(), in(mid_, "zeta"));
    EXPECT_EQ(changes.count(), 1);
}

// A folder opened on the worker is watched, once, when it is shown: subfolders made there from
// outside come.
TEST_F(DirectoryListTest, AFolderOpenedInTheBackgroundIsFollowed) {
    DirectoryList list(platform_);
    ASSERT_TRUE(list.setPath(mid_));
    list.open(top_);
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    ASSERT_TRUE(test::waitUntil([&] { return platform_.calls(Operation::WatchFolder, top_) > 0; }));
    EXPECT_EQ(platform_.calls(Operation::WatchFolder, top_), 1);

    ASSERT_TRUE(test::makeFolder(in(top_, "new")));
    QList<FileName> expected = chainTo(top_);
    expected << mid_ << in(top_, "new");
    EXPECT_TRUE(test::waitUntil([&] { return folders(list) == expected; }))
        << texts(list).join(u' ').toStdString();
    EXPECT_EQ(list.path(), top_);
}

// The list says once that nothing is to come from its worker any more, after what the reading
// brought, and only when nothing is: not for a reading that a later one overtook.
TEST_F(DirectoryListTest, ListingDoneIsToldOnceNothingIsToCome) {
    struct Case {
        const char* name;
        std::function<void(DirectoryList&, test::HeldFolder&)> act;
        QStringList told;
    };
    const std::vector<Case> cases{
        {"an open",
         [&](DirectoryList& list, test::HeldFolder& held) {
             list.open(top_);
             ASSERT_TRUE(held.reached());
             held.release();
         },
         {"opened", "done"}},
        {"an open of none",
         [&](DirectoryList& list, test::HeldFolder&) { list.open(in(mid_, "missing")); },
         {"failed", "done"}},
        {"a reading of the open folder",
         [&](DirectoryList& list, test::HeldFolder&) { list.reread(Listing::InBackground); },
         {"done"}},
        {"an open overtaken by a newer one",
         [&](DirectoryList& list, test::HeldFolder& held) {
             list.open(top_);
             ASSERT_TRUE(held.reached());
             list.open(in(mid_, "beta"));
             held.release();
         },
         {"opened", "done"}},
        // The open's reading is done once a later one has come through the worker.
        {"an open dropped for one here and now",
         [&](DirectoryList& list, test::HeldFolder& held) {
             list.open(top_);
             ASSERT_TRUE(held.reached());
             ASSERT_TRUE(list.setPath(in(mid_, "zeta")));
             held.release();
             list.reread(Listing::InBackground);
         },
         {"done", "done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryList list(platform_);
        ASSERT_TRUE(list.setPath(mid_));
        QStringList told;
        QObject::connect(&list, &DirectoryList::opened, [&] { told << "opened"; });
        QObject::connect(&list, &DirectoryList::openFailed, [&] { told << "failed"; });
        QObject::connect(&list, &DirectoryList::listingDone,
                         [&] { told << (list.isListing() ? "done while listing" : "done"); });
        {
            test::HeldFolder held(platform_, top_);
            c.act(list, held);
            ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(told, c.told);
    }
}

}  // namespace
}  // namespace zubrik
