// SPDX-License-Identifier: MIT
// The file list following its folder: changes made from outside, F5, and the names the
// transfer code adds and removes itself.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/file_name.h"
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

// The members are public because the case tables call write and path through a FileListFollowTest
// reference, which protected access would not allow from the derived test classes. GoogleTest
// builds a new fixture for each test, so the folder and the recorded calls start empty.
class FileListFollowTest : public testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString path(const QString& name) const { return folder_.filePath(name); }
    FileName root() const { return FileName::fromText(folder_.path()); }
    // WriteOnly truncates, so writing an existing name replaces its content under the same name.
    // The file is closed when the function returns. A failed assertion leaves this function but
    // not the test that called it.
    void write(const QString& name, const QByteArray& content = "x") {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(content);
    }
    void addFiles(const QStringList& names) {
        for (const QString& name : names) write(name);
    }
    // A list of the folder with the named file selected.
    void open(FileList& list, const QString& selected) {
        // The line is looked up straight after setPath, so this relies on the listing being
        // complete when setPath returns. With an empty selected name the list is left without a
        // selection.
        list.setPath(root());
        if (!selected.isEmpty()) {
            list.setSelected(list.lineOf(FileName::fromText(selected)), true);
            ASSERT_EQ(list.fileName(), FileName::fromText(selected));
        }
    }

    QTemporaryDir folder_;
    RecordingPlatform platform_;
};

// What is done to the folder from outside, and the lines and selection the list then shows.
TEST_F(FileListFollowTest, FollowsFilesAddedRemovedAndRenamedFromOutside) {
    // The change receives the fixture as an argument, so the table entries need no capture of it.
    // selectedGone is what the changedOutside signal must carry as its first argument.
    struct Case {
        const char* name;
        QStringList start;
        QString selected;
        std::function<void(FileListFollowTest&)> change;
        QStringList expected;
        QString selectedAfter;  // empty: none
        bool selectedGone;
    };
    // Returns the change to be run later. The names are captured by value, because the parameters
    // are gone by the time the change is called.
    const auto rename = [](const QString& from, const QString& to) {
        return [from, to](FileListFollowTest& t) {
            ASSERT_TRUE(QFile::rename(t.path(from), t.path(to)));
        };
    };
    const auto remove = [](const QString& name) {
        return [name](FileListFollowTest& t) { ASSERT_TRUE(QFile::remove(t.path(name))); };
    };
    const std::vector<Case> cases = {
        {"added above the selected line",
         {"b.jpg", "d.jpg"},
         "d.jpg",
         [](FileListFollowTest& t) { t.write("A.gif"); },
         {"A.gif", "b.jpg", "d.jpg"},
         "d.jpg",
         false},
        {"added between",
         {"b.jpg", "d.jpg"},
         "b.jpg",
         [](FileListFollowTest& t) { t.write("c.BMP"); },
         {"b.jpg", "c.BMP", "d.jpg"},
         "b.jpg",
         false},
        {"removed above the selected line",
         {"a.jpg", "b.jpg", "c.jpg"},
         "c.jpg",
         remove("a.jpg"),
         {"b.jpg", "c.jpg"},
         "c.jpg",
         false},
        {"renamed past the selected line",
         {"a.jpg", "b.jpg", "c.jpg"},
         "b.jpg",
         rename("a.jpg", "z.jpg"),
         {"b.jpg", "c.jpg", "z.jpg"},
         "b.jpg",
         false},
        {"the selected file renamed",
         {"a.jpg", "b.jpg", "c.jpg"},
         "b.jpg",
         rename("b.jpg", "x.jpg"),
         {"a.jpg", "c.jpg", "x.jpg"},
         "c.jpg",
         true},
        {"the selected file removed",
         {"a.jpg", "b.jpg", "c.jpg"},
         "b.jpg",
         remove("b.jpg"),
         {"a.jpg", "c.jpg"},
         "c.jpg",
         true},
        {"the selected last file removed",
         {"a.jpg", "b.jpg", "c.jpg"},
         "c.jpg",
         remove("c.jpg"),
         {"a.jpg", "b.jpg"},
         "b.jpg",
         true},
        {"the only file removed", {"a.jpg"}, "a.jpg", remove("a.jpg"), {}, "", true},
        {"a file the pattern turns down",
         {"a.jpg"},
         "a.jpg",
         [](FileListFollowTest& t) { t.write("notes.txt"); },
         {"a.jpg"},
         "a.jpg",
         false},
        {"the selected file written anew",
         {"a.jpg", "b.jpg"},
         "b.jpg",
         [](FileListFollowTest& t) { t.write("b.jpg", "other bytes"); },
         {"a.jpg", "b.jpg"},
         "b.jpg",
         false},
        {"nothing selected",
         {"a.jpg"},
         "",
         [](FileListFollowTest& t) { t.write("b.jpg"); },
         {"a.jpg", "b.jpg"},
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so what the case before left must go first. entryList
        // returns a finished list of names, so removing files while looping over it is fine.
        for (const QString& name : QDir(folder_.path()).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::remove(path(name)));
        }
        addFiles(c.start);
        // The list is opened after the starting files exist and before the spies are attached, so
        // the spies record just what follows from the change.
        FileList list(platform_);
        open(list, c.selected);
        QSignalSpy clicks(&list, &FileList::clicked);
        QSignalSpy changes(&list, &FileList::changedOutside);

        c.change(*this);

        // Both conditions are needed. For notes.txt and for the file written anew the expected
        // lines equal the starting ones, so comparing lines alone would succeed before the folder
        // had been read again.
        ASSERT_TRUE(waitUntil([&] { return changes.count() > 0 && lines(list) == c.expected; }))
            << lines(list).join(u' ').toStdString();
        EXPECT_EQ(list.fileName(), FileName::fromText(c.selectedAfter));
        EXPECT_EQ(list.listIndex(), list.lineOf(FileName::fromText(c.selectedAfter)));
        EXPECT_EQ(changes.last().at(0).toBool(), c.selectedGone);
        // The selection may move to another line here, but that must not look like a click by the
        // user.
        EXPECT_EQ(clicks.count(), 0);
    }
}

TEST_F(FileListFollowTest, ABurstOfFilesIsReadOnce) {
    addFiles({"keep.jpg"});
    FileList list(platform_);
    open(list, "keep.jpg");
    QSignalSpy changes(&list, &FileList::changedOutside);
    // Taken after opening, so the listing made by open is left out of the difference checked
    // below.
    const int readsBefore = platform_.calls(Operation::ListFolder);

    // Made without the event loop running, as a camera import outpaces it.
    QStringList expected{"keep.jpg"};
    for (int i = 0; i < 200; ++i) {
        // Padding to four digits, as in img_0007.jpg, makes the alphabetical order the same as the
        // numeric one.
        const QString name = QStringLiteral("img_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        write(name);
        expected.append(name);
    }
    // The list sorts without regard to case. keep.jpg comes after all the img_ names, so the
    // selected line moves from 0 to 200 and must still be found by name.
    expected.sort(Qt::CaseInsensitive);

    ASSERT_TRUE(waitUntil([&] { return list.listCount() == 201; })) << list.listCount();
    EXPECT_EQ(lines(list), expected);
    // Two hundred new files must lead to one signal and one reading, not one for each file.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(platform_.calls(Operation::ListFolder) - readsBefore, 1);
    EXPECT_EQ(list.fileName(), FileName::fromText("keep.jpg"));
}

TEST_F(FileListFollowTest, TheWatchFollowsTheFolderListedNow) {
    ASSERT_TRUE(QDir(folder_.path()).mkdir("other"));
    write("first.jpg");
    FileList list(platform_);
    list.setPath(root());
    list.setPath(root().joined(FileName::fromText("other")));
    QSignalSpy changes(&list, &FileList::changedOutside);

    // A watch left on the parent folder would show up as a second changedOutside signal, which the
    // count of one below rules out.
    write("second.jpg");  // in the folder no longer listed
    write("other/third.jpg");

    ASSERT_TRUE(waitUntil([&] { return lines(list) == QStringList{"third.jpg"}; }))
        << lines(list).join(u' ').toStdString();
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(FileListFollowTest, WithoutAWatchRereadBringsTheListInStep) {
    // With the watch failing, the changes below can reach the list through reread alone. The
    // folder must still be listed normally.
    platform_.failWith(Operation::WatchFolder, ErrorNumber::DiskNotReady);
    addFiles({"a.jpg", "b.jpg", "c.jpg"});
    FileList list(platform_);
    open(list, "c.jpg");
    EXPECT_EQ(platform_.calls(Operation::WatchFolder), 1);
    EXPECT_EQ(lines(list), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    QSignalSpy changes(&list, &FileList::changedOutside);

    write("0.jpg");
    ASSERT_TRUE(QFile::remove(path("b.jpg")));
    list.reread();

    // Checked without waiting: reread called without an argument has brought the lines up to date,
    // and sent its signal, by the time it returns.
    EXPECT_EQ(lines(list), (QStringList{"0.jpg", "a.jpg", "c.jpg"}));
    EXPECT_EQ(list.fileName(), FileName::fromText("c.jpg"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.first().at(0).toBool());
}

TEST_F(FileListFollowTest, RereadKeepsTheSelectedFileByNameThroughARebuild) {
    // More changes than are worth inserting one by one: the list is built anew.
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names.append(QStringLiteral("m%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    addFiles(names);
    // No watch, so the thirty new files are not taken in before reread and arrive as one large
    // difference.
    platform_.failWith(Operation::WatchFolder, ErrorNumber::DiskNotReady);
    FileList list(platform_);
    open(list, "m20.jpg");
    for (int i = 0; i < 30; ++i) write(QStringLiteral("a%1.jpg").arg(i, 2, 10, QLatin1Char('0')));

    list.reread();

    EXPECT_EQ(list.listCount(), 70);
    EXPECT_EQ(list.fileName(), FileName::fromText("m20.jpg"));
    EXPECT_EQ(list.listIndex(), 50);
}

// The transfer code's own changes: a name added in its sorted place or removed, the selection
// kept by name, no click.
TEST_F(FileListFollowTest, AddNameAndRemoveNameKeepTheSelectionByName) {
    struct Case {
        const char* name;
        bool add;
        QString file;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"added first", true, "A.jpg", {"A.jpg", "b.jpg", "d.jpg", "f.jpg"}},
        {"added between", true, "e.GIF", {"b.jpg", "d.jpg", "e.GIF", "f.jpg"}},
        {"added last", true, "z.bmp", {"b.jpg", "d.jpg", "f.jpg", "z.bmp"}},
        {"added twice", true, "b.jpg", {"b.jpg", "d.jpg", "f.jpg"}},
        {"not matching", true, "c.png", {"b.jpg", "d.jpg", "f.jpg"}},
        {"removed above", false, "b.jpg", {"d.jpg", "f.jpg"}},
        {"removed below", false, "f.jpg", {"b.jpg", "d.jpg"}},
        {"not listed", false, "c.jpg", {"b.jpg", "d.jpg", "f.jpg"}},
    };
    // Written once for all the cases: addName and removeName change the lines and not the folder,
    // so every new list starts from the same three files.
    addFiles({"b.jpg", "d.jpg", "f.jpg"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileList list(platform_);
        open(list, "d.jpg");
        QSignalSpy clicks(&list, &FileList::clicked);
        if (c.add) {
            list.addName(FileName::fromText(c.file));
        } else {
            list.removeName(FileName::fromText(c.file));
        }
        EXPECT_EQ(lines(list), c.expected);
        EXPECT_EQ(list.fileName(), FileName::fromText("d.jpg"));
        EXPECT_EQ(list.listIndex(), c.expected.indexOf("d.jpg"));
        EXPECT_EQ(clicks.count(), 0);
        // The names given back are the ones added.
        for (int i = 0; i < list.listCount(); ++i) {
            EXPECT_EQ(list.fileNameAt(i), FileName::fromText(c.expected[i]));
        }
    }
}

TEST_F(FileListFollowTest, RemovingTheSelectedNameSelectsTheLineNowInItsPlace) {
    struct Case {
        QString selected;
        QString after;  // empty: none
    };
    // The first two take the line that moves up into the gap. The last line has none below it, so
    // the selection falls back to b.jpg.
    const std::vector<Case> cases = {{"a.jpg", "b.jpg"}, {"b.jpg", "c.jpg"}, {"c.jpg", "b.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.toStdString());
        for (const QString& name : QDir(folder_.path()).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::remove(path(name)));
        }
        addFiles({"a.jpg", "b.jpg", "c.jpg"});
        FileList list(platform_);
        open(list, c.selected);
        QSignalSpy clicks(&list, &FileList::clicked);
        list.removeName(FileName::fromText(c.selected));
        EXPECT_EQ(list.listCount(), 2);
        EXPECT_EQ(list.fileName(), FileName::fromText(c.after));
        EXPECT_EQ(clicks.count(), 0);
    }
    // The three files are still in the folder from the last pass, since removeName took away just
    // their lines. Removing a, b and c in turn hits the selected line each time, until no line is
    // left and the index is -1.
    FileList list(platform_);
    list.setPath(root());
    list.setSelected(0, true);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) list.removeName(FileName::fromText(name));
    EXPECT_EQ(list.listCount(), 0);
    EXPECT_EQ(list.listIndex(), -1);
}

}  // namespace
}  // namespace zubrik
