// SPDX-License-Identifier: MIT
// The file list following a large folder: what the worker finds changed is brought in line by
// line, in step with a fresh listing, and our own changes made meanwhile are not lost.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/file_name.h"
#include "tests/support/gate.h"
#include "tests/support/printers.h"
#include "tests/support/real_platform.h"
#include "tests/support/recording_platform.h"
#include "tests/support/wait_until.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::waitUntil;

QStringList lines(const FileList& list) {
    QStringList texts;
    texts.reserve(list.listCount());
    for (int i = 0; i < list.listCount(); ++i) texts.append(list.fileNameAt(i).shown());
    return texts;
}

class FileListLargeFollowTest : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        dir_ = folder_.path();
    }
    void TearDown() override { platform_.beforeOperation = nullptr; }

    QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }
    FileName root() const { return FileName::fromText(dir_); }
    void write(const QString& name) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    void remove(const QString& name) {
        ASSERT_TRUE(QFile::remove(path(name))) << name.toStdString();
    }
    void rename(const QString& from, const QString& to) {
        ASSERT_TRUE(QFile::rename(path(from), path(to))) << from.toStdString();
    }
    // Empty files, in mixed case so that the order is the list's own and not the bytes'.
    void addMany(int count, const QString& stem) {
        for (int i = 0; i < count; ++i) {
            write(QStringLiteral("%1_%2.jpg")
                      .arg(i % 3 == 0 ? stem.toUpper() : stem)
                      .arg(i * 2, 5, 10, QLatin1Char('0')));
        }
    }
    // The folder as a list opened on it now lists it.
    QStringList fresh() {
        RealPlatform platform;
        FileList list(platform);
        list.setPath(root());
        return lines(list);
    }
    void open(FileList& list, const QString& selected) {
        list.setPath(root());
        list.setSelected(list.lineOf(FileName::fromText(selected)), true);
        ASSERT_EQ(list.fileName(), FileName::fromText(selected));
    }

    QTemporaryDir folder_;
    QString dir_;  // the folder listed: folder_ or one in it
    RecordingPlatform platform_;
};

// One list through changes one after the other, each compared with the reading before it:
// small ones change only their own lines, a burst is taken whole, and a listing made at once
// in between is what the next reading is compared with.
TEST_F(FileListLargeFollowTest, ChangesFromOutsideEndInStepWithAFreshListing) {
    addMany(20000, QStringLiteral("img"));
    FileList list(platform_);
    open(list, "img_20000.jpg");
    ASSERT_EQ(list.listCount(), 20000);
    QSignalSpy clicks(&list, &FileList::clicked);
    QSignalSpy changes(&list, &FileList::changedOutside);

    struct Step {
        const char* name;
        std::function<void(FileListLargeFollowTest&, FileList&)> change;
        QString selectedAfter;
        bool selectedGone;
        bool lineByLine;  // the lines it did not touch keep their items
    };
    const std::vector<Step> steps = {
        {"added above, between and below the selected line",
         [](FileListLargeFollowTest& t, FileList&) {
             t.write("IMG_00001.jpg");
             t.write("img_20001.JPG");
             t.write("zz_last.gif");
         },
         "img_20000.jpg", false, true},
        {"removed above and below",
         [](FileListLargeFollowTest& t, FileList&) {
             t.remove("IMG_00000.jpg");
             t.remove("img_30002.jpg");
         },
         "img_20000.jpg", false, true},
        {"renamed from above to below",
         [](FileListLargeFollowTest& t, FileList&) { t.rename("img_00004.jpg", "img_39999.bmp"); },
         "img_20000.jpg", false, true},
        {"the selected file renamed",
         [](FileListLargeFollowTest& t, FileList&) { t.rename("img_20000.jpg", "img_20000.txt"); },
         "img_20001.JPG", true, true},
        {"a burst of five hundred",
         [](FileListLargeFollowTest& t, FileList&) { t.addMany(500, QStringLiteral("burst")); },
         "img_20001.JPG", false, false},
        {"one removed after the burst",
         [](FileListLargeFollowTest& t, FileList&) { t.remove("burst_00002.jpg"); },
         "img_20001.JPG", false, true},
        {"one added after a listing made at once",
         [](FileListLargeFollowTest& t, FileList& shown) {
             shown.refresh();
             shown.setSelected(shown.lineOf(FileName::fromText("img_20001.JPG")), true);
             t.write("img_10001.gif");
         },
         "img_20001.JPG", false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Lines no step touches, by name, held as persistent indexes: a line rebuilt (the
        // whole list reset, or the line taken out and put back) loses its index.
        std::map<QString, QPersistentModelIndex> untouched;
        for (const char* name :
             {"IMG_00006.jpg", "img_10000.jpg", "img_29998.jpg", "IMG_39996.jpg"}) {
            const int line = list.lineOf(FileName::fromText(name));
            ASSERT_GE(line, 0) << name;
            untouched[name] = QPersistentModelIndex(list.lines().index(line));
        }
        const int changesBefore = static_cast<int>(changes.count());

        step.change(*this, list);

        const QStringList expected = fresh();
        ASSERT_TRUE(waitUntil([&] {
            return changes.count() > changesBefore && lines(list) == expected;
        })) << list.listCount()
            << " lines, " << expected.size() << " expected";
        EXPECT_EQ(list.fileName(), FileName::fromText(step.selectedAfter));
        EXPECT_EQ(list.listIndex(), expected.indexOf(step.selectedAfter));
        EXPECT_EQ(changes.last().at(0).toBool(), step.selectedGone);
        if (step.lineByLine) {
            for (const auto& [name, item] : untouched) {
                EXPECT_TRUE(item.isValid()) << name.toStdString();
                EXPECT_EQ(item.row(), list.lineOf(FileName::fromText(name))) << name.toStdString();
            }
        }
    }
    EXPECT_EQ(clicks.count(), 0);
}

// Our own addName / removeName while the worker reads: a change made since the reading was
// asked for stays as we made it, one made before gives way to what the folder holds; whether
// the reading comes as the lines that changed or, for a burst, whole.
TEST_F(FileListLargeFollowTest, OurOwnChangesWhileAReadingRunsAreKept) {
    struct Case {
        const char* name;
        int fromOutside;  // files made while the reading is held
    };
    const std::vector<Case> cases = {{"a few files from outside", 1},
                                     {"a burst from outside, taken whole", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir_ = folder_.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(dir_ + QStringLiteral("/elsewhere")));
        addMany(2000, QStringLiteral("pic"));
        write("queued.jpg");
        // Before the list: it outlives the list's worker.
        test::Gate gate;
        FileList list(platform_);
        open(list, "pic_02000.jpg");
        QSignalSpy clicks(&list, &FileList::clicked);
        QSignalSpy changes(&list, &FileList::changedOutside);
        QThread* const gui = QThread::currentThread();
        platform_.beforeOperation = [&gate, gui](Operation operation, const FileName&) {
            if (operation == Operation::ListFolder && QThread::currentThread() != gui) gate.pass();
        };
        const auto shown = [&list](const QString& name) {
            return list.lineOf(FileName::fromText(name)) >= 0;
        };

        for (int i = 0; i < c.fromOutside; ++i) {
            write(QStringLiteral("came_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        }
        ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
        // A move still queued takes its picture off at once; a copy into the folder puts its
        // line in before the file is seen there.
        list.removeName(FileName::fromText("queued.jpg"));
        list.addName(FileName::fromText("copied.jpg"));
        gate.open();

        ASSERT_TRUE(waitUntil([&] { return changes.count() > 0; }));
        EXPECT_EQ(list.listCount(), 2000 + c.fromOutside + 1);
        EXPECT_TRUE(
            shown(QStringLiteral("came_%1.jpg").arg(c.fromOutside - 1, 3, 10, QLatin1Char('0'))));
        EXPECT_FALSE(shown("queued.jpg"));
        EXPECT_TRUE(shown("copied.jpg"));
        EXPECT_EQ(list.fileName(), FileName::fromText("pic_02000.jpg"));

        // The move and the copy done: the folder read again agrees with our lines.
        rename("queued.jpg", "elsewhere/queued.jpg");
        write("copied.jpg");
        QStringList expected = fresh();
        ASSERT_TRUE(waitUntil([&] { return lines(list) == expected; }))
            << list.listCount() << " lines, " << expected.size() << " expected";

        // A line of ours whose file never came goes with the next reading.
        list.addName(FileName::fromText("ghost.jpg"));
        EXPECT_TRUE(shown("ghost.jpg"));
        write("later.jpg");
        expected = fresh();
        ASSERT_TRUE(waitUntil([&] { return lines(list) == expected; }))
            << list.listCount() << " lines, " << expected.size() << " expected";
        EXPECT_FALSE(shown("ghost.jpg"));
        EXPECT_EQ(list.fileName(), FileName::fromText("pic_02000.jpg"));
        EXPECT_EQ(clicks.count(), 0);
        platform_.beforeOperation = nullptr;
    }
}

// A name we changed before a reading was asked for and again while it runs: the second change
// stands, though the reading still finds the file (a copy's line put in at the click, then the
// copy moved on out of the folder, its file not gone yet), or no longer finds it (a move done,
// then undone, its file not back yet). As lines or whole, the same.
TEST_F(FileListLargeFollowTest, OurChangeMadeAgainWhileAReadingRunsIsKept) {
    struct Case {
        const char* name;
        int fromOutside;  // files made while the reading is held
    };
    const std::vector<Case> cases = {{"a few files from outside", 1},
                                     {"a burst from outside, taken whole", 300}};
    // Only the readings asked for below: no watch reads the folder at its own time.
    platform_.failWith(Operation::WatchFolder, ErrorNumber::DiskNotReady);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir_ = folder_.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(dir_));
        addMany(2000, QStringLiteral("pic"));
        write("back.jpg");
        test::Gate gate;
        FileList list(platform_);
        open(list, "pic_02000.jpg");
        QSignalSpy changes(&list, &FileList::changedOutside);
        const auto shown = [&list](const QString& name) {
            return list.lineOf(FileName::fromText(name)) >= 0;
        };
        // Before the reading is asked for: a copy's line comes in, its file written; a move's
        // line goes, its file still there.
        list.addName(FileName::fromText("copied.jpg"));
        write("copied.jpg");
        list.removeName(FileName::fromText("back.jpg"));
        QThread* const gui = QThread::currentThread();
        platform_.beforeOperation = [&gate, gui](Operation operation, const FileName&) {
            if (operation == Operation::ListFolder && QThread::currentThread() != gui) gate.pass();
        };
        list.reread(Listing::InBackground);
        ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
        for (int i = 0; i < c.fromOutside; ++i) {
            write(QStringLiteral("came_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        }
        // While it runs: the copy is moved on out of the folder; the move has run, and is undone.
        list.removeName(FileName::fromText("copied.jpg"));
        remove("back.jpg");
        list.addName(FileName::fromText("back.jpg"));
        gate.open();

        ASSERT_TRUE(waitUntil([&] { return changes.count() > 0; }));
        platform_.beforeOperation = nullptr;
        EXPECT_TRUE(
            shown(QStringLiteral("came_%1.jpg").arg(c.fromOutside - 1, 3, 10, QLatin1Char('0'))));
        EXPECT_FALSE(shown("copied.jpg"));
        EXPECT_TRUE(shown("back.jpg"));
        EXPECT_EQ(list.listCount(), 2000 + c.fromOutside + 1);
        EXPECT_EQ(list.fileName(), FileName::fromText("pic_02000.jpg"));

        // The move and the undo done: the next reading agrees.
        remove("copied.jpg");
        write("back.jpg");
        list.reread(Listing::InBackground);
        const QStringList expected = fresh();
        ASSERT_TRUE(waitUntil([&] { return changes.count() > 1 && lines(list) == expected; }))
            << list.listCount() << " lines, " << expected.size() << " expected";
    }
    platform_.clearFailures();
}

}  // namespace
}  // namespace zubrik
