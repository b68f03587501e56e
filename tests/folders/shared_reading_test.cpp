// SPDX-License-Identifier: MIT
// A folder that is both listed and a slot's: one watch, and one reading per change from
// outside, for the lines and the slot's names alike.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "folders/folder_lines.h"
#include "folders/folder_names_feed.h"
#include "platform/file_name.h"
#include "sorting/folder_name_cache.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/wait_until.h"

namespace zubrik {
namespace {

using test::waitUntil;

// The file list's lines and the slots' names, sharing a feed as the window has them.
struct Readers {
    explicit Readers(RecordingPlatform& platform) : lines(platform), names(platform, &feed) {
        lines.setNamesFeed(&feed);
    }
    bool settled() const { return names.idle() && !lines.isListing(); }

    FolderNamesFeed feed;
    FolderLines lines;
    FolderNameCache names;
};

class SharedReadingTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }

    FileName folder(const QString& name) const { return FileName::fromText(root_.filePath(name)); }
    // Written beside the folders and renamed in: the folder sees one change.
    void writeInto(const QString& folderName, const QString& name) {
        const QString outside = root_.filePath(QStringLiteral("outside-") + name);
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        ASSERT_TRUE(QFile::rename(outside, root_.filePath(folderName) + u'/' + name));
    }
    int readings(const FileName& path) const {
        return platform_.calls(Operation::ListFolder, path) +
               platform_.calls(Operation::NamesIn, path);
    }

    QTemporaryDir root_;
    RecordingPlatform platform_;
};

TEST_F(SharedReadingTest, AFolderListedAndASlotsIsReadOncePerChange) {
    struct Case {
        const char* name;
        // Opens the two folders of the case, "A" and "B", in the readers.
        std::function<void(Readers&, const FileName& a, const FileName& b)> open;
        bool changeInA;         // the file comes to A, else to B
        int watches;            // the watches ever set on that folder
        int readingsPerChange;  // of it, by the lines and the names together
        bool listed;            // the new file shows as a line
    };
    const std::vector<Case> cases = {
        {"the slot at the folder listed",
         [](Readers& r, const FileName& a, const FileName&) {
             r.lines.setPath(a);
             r.names.follow(a);
         },
         true, 1, 1, true},
        {"the list come to the slot's folder",
         [](Readers& r, const FileName& a, const FileName&) {
             r.names.follow(a);
             ASSERT_TRUE(waitUntil([&] { return r.settled(); }));
             r.lines.setPath(a, Listing::InBackground);
         },
         true, 2, 1, true},
        {"the list gone from the slot's folder",
         [](Readers& r, const FileName& a, const FileName& b) {
             r.lines.setPath(a);
             r.names.follow(a);
             ASSERT_TRUE(waitUntil([&] { return r.settled(); }));
             r.lines.setPath(b);
         },
         true, 2, 1, false},
        {"the slot at another folder",
         [](Readers& r, const FileName& a, const FileName& b) {
             r.lines.setPath(a);
             r.names.follow(b);
         },
         false, 1, 1, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString a = QStringLiteral("a%1").arg(round);
        const QString b = QStringLiteral("b%1").arg(round);
        ++round;
        ASSERT_TRUE(QDir().mkpath(root_.filePath(a)) && QDir().mkpath(root_.filePath(b)));
        writeInto(a, QStringLiteral("old.jpg"));
        writeInto(b, QStringLiteral("old.jpg"));
        Readers readers(platform_);
        c.open(readers, folder(a), folder(b));
        ASSERT_TRUE(waitUntil([&] { return readers.settled(); }));
        const QString changedName = c.changeInA ? a : b;
        const FileName changed = folder(changedName);
        // The slot's folder is the one that changes.
        ASSERT_TRUE(readers.names.known(changed));
        const int before = readings(changed);

        writeInto(changedName, QStringLiteral("new.jpg"));

        const FileName added = changed.joined(FileName::fromText("new.jpg"));
        ASSERT_TRUE(waitUntil([&] {
            return readers.settled() && readers.names.taken(added) &&
                   (readers.lines.lineOf(FileName::fromText("new.jpg")) >= 0) == c.listed;
        }));
        EXPECT_EQ(readings(changed) - before, c.readingsPerChange);
        EXPECT_EQ(platform_.calls(Operation::WatchFolder, changed), c.watches);
    }
}

}  // namespace
}  // namespace zubrik
