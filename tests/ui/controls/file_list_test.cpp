// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/file_name.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

// The tests fill a temporary folder with real files and let a FileList read it through a
// RecordingPlatform, which counts folder reads and stats and can make them fail. A test sets the
// pattern if the default will not do, then the path, and reads back the lines, the selected index
// and the selected name. Table tests build a new list for each case, so no selection or pattern
// carries over. The later tests show the list in a window, because scrolling, mouse and key checks
// need real geometry.
void writeFile(const QString& path) {
    QFile file(path);
    // A fatal assertion leaves this helper but not the test that called it, so the test goes on
    // with the file missing and the path in the message says which.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

QStringList lines(const FileList& list) {
    QStringList texts;
    for (int i = 0; i < list.listCount(); ++i) {
        texts.append(list.lineText(i));
    }
    return texts;
}

// googletest builds the fixture anew for each test, so a test starts with an empty folder and a
// fresh platform. Lists are locals of the test body and are gone before either member is
// destroyed.
class FileListTest : public testing::Test {
protected:
    // A temporary folder can fail to be created; a fatal failure here keeps the test body from
    // running on empty paths.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString path(const QString& name) const { return folder_.filePath(name); }
    // The folder as the list is given it.
    FileName root() const { return FileName::fromText(folder_.path()); }
    // Adds to what the folder already holds, so a test may call it again later to change the
    // folder under a list.
    void addFiles(const QStringList& names) {
        for (const QString& name : names) {
            writeFile(path(name));
        }
    }

    QTemporaryDir folder_;
    RecordingPlatform platform_;
};

// The files tell the filters apart: x.jpg is a folder, p.jpg a FIFO and .hidden.jpg a hidden file.
// Their names fit some of the patterns, yet they appear in no expected list.
TEST_F(FileListTest, PatternPicksRegularVisibleFilesIgnoringCase) {
    addFiles({"a.GIF", "b.jpg", "c.JpG", "d.bmp", "e.png", "f.jpeg", "g.txt", ".hidden.jpg"});
    ASSERT_TRUE(QDir(folder_.path()).mkdir("x.jpg"));
    // The name fits *.jpg, so the kind of the entry alone can keep it out.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("p.jpg")).constData(), 0644), 0);

    struct Case {
        QString pattern;
        QStringList expected;
    };
    // Parts are split at semicolons, blanks around them are dropped and empty parts match nothing,
    // so "*.gif;;" gives a.GIF alone. A "?" needs exactly one character: "?.jp?g" takes f.jpeg but
    // not b.jpg, which has nothing between "jp" and "g". Lines come in name order, not pattern
    // order: "*.BMP;?.jpg" lists d.bmp last.
    const std::vector<Case> cases = {
        {"*.gif;*.jpg;*.bmp", {"a.GIF", "b.jpg", "c.JpG", "d.bmp"}},
        {"*.png", {"e.png"}},
        {" *.JPEG ; *.TXT ", {"f.jpeg", "g.txt"}},
        {"?.jp?g", {"f.jpeg"}},
        {"*.gif;;", {"a.GIF"}},
        {"[ab].*", {"a.GIF", "b.jpg"}},
        {"*.BMP;?.jpg", {"b.jpg", "c.JpG", "d.bmp"}},
        {"*", {"a.GIF", "b.jpg", "c.JpG", "d.bmp", "e.png", "f.jpeg", "g.txt"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        FileList list(platform_);
        list.setPattern(c.pattern);
        list.setPath(root());
        EXPECT_EQ(lines(list), c.expected) << "pattern " << c.pattern.toStdString();
    }

    // This list is never given a pattern. Its default equals the pattern of the first case, so
    // that case's expected lines hold here too.
    FileList list(platform_);
    EXPECT_EQ(list.pattern(), "*.gif;*.jpg;*.bmp");
    list.setPath(root());
    EXPECT_EQ(lines(list), cases.front().expected);
}

TEST_F(FileListTest, ChangingThePatternRereadsTheFolder) {
    addFiles({"a.jpg", "e.png"});
    FileList list(platform_);
    list.setPath(root());
    ASSERT_EQ(lines(list), QStringList{"a.jpg"});
    // No refresh() follows: setting the pattern must by itself replace the lines already listed.
    list.setPattern("*.png");
    EXPECT_EQ(lines(list), QStringList{"e.png"});
}

TEST_F(FileListTest, SortsByNameIgnoringCaseThenByCase) {
    // Several names differ in case alone, so the folder must be on a case-sensitive file system
    // for all twelve files to exist.
    addFiles({"b.jpg", "c.gif", "B.jpg", "写真.jpg", "émile.jpg", "A.gif", "Émile.jpg", "a.bmp",
              "_x.jpg", "9.jpg", "10.jpg", "a.bmp.gif"});
    FileList list(platform_);
    list.setPath(root());
    EXPECT_EQ(lines(list),
              (QStringList{"10.jpg", "9.jpg", "_x.jpg", "a.bmp", "a.bmp.gif", "A.gif", "B.jpg",
                           "b.jpg", "c.gif", "Émile.jpg", "émile.jpg", "写真.jpg"}));
}

// Shift-JIS 写真.jpg, Latin-1 café.jpg and a real U+FFFD name: shown readably, sorted as shown
// (the two that read alike by their names), matched by any pattern, and given back by bytes.
TEST_F(FileListTest, NamesThatAreNotUtf8AreShownMatchedAndGivenBackByTheirBytes) {
    // The expected lists below refer to these names by index, so their order here matters.
    const std::vector<QByteArray> names{"\x8e\xca\x90\x5e.jpg", "caf\xe9.jpg",
                                        "caf\xef\xbf\xbd.jpg", "cafe.jpg"};
    // QTemporaryDir cannot remove names that are not UTF-8.
    struct Files {
        std::vector<QByteArray> paths;
        // Runs at the end of the test body, also when an assertion leaves it early, and so before
        // the fixture removes folder_.
        ~Files() {
            for (const QByteArray& path : paths) unlink(path.constData());
        }
    } made;
    for (const QByteArray& name : names) {
        // The path is put together as bytes, since a trip through QString would not keep a name
        // that is not UTF-8. It is recorded before the file is opened; unlinking one that was
        // never made merely fails.
        made.paths.push_back(QFile::encodeName(folder_.path()) + '/' + name);
        // O_EXCL makes a name that already exists an error, so each of the four names must give a
        // file of its own.
        const int fd =
            open(made.paths.back().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    struct Case {
        QString pattern;
        std::vector<QByteArray> expected;  // in the order shown
    };
    // In these patterns "?" stands for one character as shown, so "caf?.j?g" takes the replacement
    // character as well as the e. Where two names read alike their bytes decide: 0xe9 is below
    // 0xef, so names[1] comes before names[2].
    const std::vector<Case> cases{
        {"*.jpg", {names[3], names[1], names[2], names[0]}},
        {"caf?.j?g", {names[3], names[1], names[2]}},
        {QStringLiteral("写*"), {names[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        FileList list(platform_);
        list.setPattern(c.pattern);
        list.setPath(root());
        std::vector<QByteArray> listed;
        for (int i = 0; i < list.listCount(); ++i) {
            // fileName() speaks for the selected line, so the loop selects the lines in turn to
            // read the bytes behind each.
            list.setSelected(i, true);
            listed.push_back(list.fileName().bytes());
        }
        EXPECT_EQ(listed, c.expected);
        // Only "*.jpg" lists all four names, so the texts are compared in that case alone.
        if (c.expected.size() == names.size()) {
            EXPECT_EQ(lines(list),
                      (QStringList{"cafe.jpg", QStringLiteral("caf\uFFFD.jpg"),
                                   QStringLiteral("caf\uFFFD.jpg"), QStringLiteral("写真.jpg")}));
        }
    }
}

TEST_F(FileListTest, ListsReadOnlyFiles) {
    addFiles({"locked.jpg", "open.jpg"});
    // Takes away the write permission. The fixture can still delete the file, as that needs write
    // permission on the folder.
    ASSERT_TRUE(QFile::setPermissions(path("locked.jpg"), QFile::ReadOwner | QFile::ReadGroup));
    FileList list(platform_);
    list.setPath(root());
    EXPECT_EQ(lines(list), (QStringList{"locked.jpg", "open.jpg"}));
}

TEST_F(FileListTest, NothingIsSelectedAfterListing) {
    addFiles({"a.jpg", "b.jpg"});
    FileList list(platform_);
    list.setPath(root());
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.fileName(), FileName());
    list.setSelected(1, true);
    ASSERT_EQ(list.listIndex(), 1);

    list.refresh();
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.fileName(), FileName());
    EXPECT_FALSE(list.selected(0));
    EXPECT_FALSE(list.selected(1));
}

TEST_F(FileListTest, SelectingFromCodeRaisesNoClick) {
    addFiles({"a.jpg", "b.jpg", "c.jpg"});
    FileList list(platform_);
    QSignalSpy clicks(&list, &FileList::clicked);
    list.setPath(root());

    list.setSelected(2, true);
    EXPECT_EQ(list.listIndex(), 2);
    EXPECT_EQ(list.currentLine(), 2);
    EXPECT_EQ(list.fileName(), FileName::fromText("c.jpg"));
    EXPECT_TRUE(list.selected(2));
    EXPECT_FALSE(list.selected(0));

    list.setSelected(0, true);
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_FALSE(list.selected(2));

    list.setSelected(0, false);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.fileName(), FileName());

    list.setSelected(1, true);
    list.setSelected(3, true);
    list.setSelected(-1, true);
    list.setSelected(3, false);
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_FALSE(list.selected(3));
    EXPECT_FALSE(list.selected(-1));

    list.refresh();
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(FileListTest, SelectingFromCodeScrollsTheLineIntoView) {
    QStringList names;
    for (int i = 0; i < 200; ++i) {
        names.append(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    }
    addFiles(names);
    FileList list(platform_);
    list.resize(200, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setPath(root());

    for (const int line : {150, 3, 199}) {
        list.setSelected(line, true);
        EXPECT_TRUE(list.viewport()->rect().contains(list.lineRect(line))) << "line " << line;
    }
}

// A line our own transfer takes out: the view lays its lines out again only in a later turn,
// so in the turn of the removal the lines left must already be drawn and found where they are,
// and the later layout must leave no place for the line gone.
TEST_F(FileListTest, ALineTakenOutLeavesEveryOtherInItsPlace) {
    QStringList names;
    for (int i = 0; i < 200; ++i) {
        names.append(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    }
    addFiles(names);
    for (const int line : {150, 0, 199}) {
        FileList list(platform_);
        list.resize(200, 120);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.setPath(root());
        list.setSelected(line, true);
        QCoreApplication::processEvents();

        list.removeName(list.fileNameAt(line));
        const int selected = std::min(line, list.listCount() - 1);
        ASSERT_EQ(list.listIndex(), selected) << "line " << line;
        EXPECT_TRUE(list.viewport()->rect().contains(list.lineRect(selected))) << "line " << line;
        for (int row = 0; row < list.listCount(); ++row) {
            const QRect place = list.lineRect(row);
            if (!list.viewport()->rect().contains(place.center())) continue;
            EXPECT_EQ(list.indexAt(place.center()).row(), row) << "line " << line;
            EXPECT_EQ(list.indexAt(place.center()).data().toString(),
                      names.at(row < line ? row : row + 1))
                << "line " << line << ", row " << row;
        }
        const QImage drawnAtOnce = list.viewport()->grab().toImage();

        QTest::qWait(10);
        EXPECT_EQ(list.viewport()->grab().toImage(), drawnAtOnce) << "line " << line;
        const int laterRange = list.verticalScrollBar()->maximum();
        list.doItemsLayout();
        EXPECT_EQ(laterRange, list.verticalScrollBar()->maximum()) << "line " << line;
    }
}

// Where the user starts, what the user does, and the line selected afterwards.
TEST_F(FileListTest, UserSelectionByMouseAndKeysRaisesClick) {
    addFiles({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    enum class Action { Click, CtrlClick, Key };
    struct Case {
        const char* name;
        int start;  // -1: nothing selected
        Action action;
        int target;  // line clicked, or the key
        int expected;
    };
    const std::vector<Case> cases = {
        {"click a line", -1, Action::Click, 2, 2},
        {"click another line", 1, Action::Click, 3, 3},
        {"click the selected line", 2, Action::Click, 2, 2},
        {"ctrl+click the selected line", 2, Action::CtrlClick, 2, 2},
        {"down from nothing", -1, Action::Key, Qt::Key_Down, 0},
        {"down", 1, Action::Key, Qt::Key_Down, 2},
        {"up", 1, Action::Key, Qt::Key_Up, 0},
        {"home", 3, Action::Key, Qt::Key_Home, 0},
        {"end", 1, Action::Key, Qt::Key_End, 4},
        {"page down", 0, Action::Key, Qt::Key_PageDown, 4},
        {"page up", 4, Action::Key, Qt::Key_PageUp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileList list(platform_);
        list.resize(200, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.setPath(root());
        list.setSelected(c.start, true);
        QSignalSpy clicks(&list, &FileList::clicked);

        if (c.action == Action::Key) {
            QTest::keyClick(&list, static_cast<Qt::Key>(c.target));
        } else {
            const Qt::KeyboardModifiers modifiers =
                c.action == Action::CtrlClick ? Qt::ControlModifier : Qt::NoModifier;
            QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                              list.lineRect(c.target).center());
        }
        EXPECT_EQ(clicks.count(), 1);
        EXPECT_EQ(list.listIndex(), c.expected);
        EXPECT_TRUE(list.selected(c.expected));
    }
}

// Below the last line lies no file: a click or drag there leaves the line the user chose.
TEST_F(FileListTest, AClickOnNoLineKeepsTheSelectionAndRaisesNoClick) {
    addFiles({"a.jpg", "b.jpg"});
    struct Case {
        const char* name;
        int start;
        Qt::KeyboardModifiers modifiers;
    };
    // Ctrl and Shift are tried because item views treat a click differently with them. The start
    // line is also the line expected afterwards.
    const std::vector<Case> cases = {
        {"plain click", 1, Qt::NoModifier},
        {"ctrl+click", 0, Qt::ControlModifier},
        {"shift+click", 1, Qt::ShiftModifier},
        {"with nothing selected", -1, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileList list(platform_);
        list.resize(200, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.setPath(root());
        list.setSelected(c.start, true);
        QSignalSpy clicks(&list, &FileList::clicked);
        const QPoint empty(100, list.viewport()->height() - 4);
        // Makes sure the point, four pixels above the lower edge, really is below the last line;
        // otherwise the click would test something else.
        ASSERT_FALSE(list.indexAt(empty).isValid());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, c.modifiers, empty);
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_EQ(list.listIndex(), c.start);
    }
}

TEST_F(FileListTest, RefreshRereadsTheSameFolder) {
    addFiles({"a.jpg", "c.jpg"});
    FileList list(platform_);
    list.setPath(root());
    ASSERT_EQ(lines(list), (QStringList{"a.jpg", "c.jpg"}));

    // One name arrives between the old ones and one goes, so both an insertion and a removal must
    // show after a single refresh.
    addFiles({"b.jpg"});
    ASSERT_TRUE(QFile::remove(path("c.jpg")));
    list.refresh();
    // path() gives the cleaned form of the folder, so the expected value is cleaned as well.
    EXPECT_EQ(list.path(), FileName::fromText(QDir::cleanPath(folder_.path())));
    EXPECT_EQ(lines(list), (QStringList{"a.jpg", "b.jpg"}));
}

TEST_F(FileListTest, RefreshFollowsEveryChangeOfTheFolder) {
    struct Case {
        const char* name;
        QStringList before;
        QStringList removed;
        QStringList added;
    };
    QStringList many;
    for (int i = 0; i < 40; ++i) {
        many << QStringLiteral("m%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    }
    // Changes at the ends, in the middle and in bulk. Replacing a.jpg by A.jpg changes nothing but
    // case, so a comparison that ignores case would take them for the same file. In the last case
    // 30 of the 40 names go, m30 to m39 stay and zz.jpg joins them.
    const std::vector<Case> cases{
        {"one moved away", {"a.jpg", "b.jpg", "c.jpg"}, {"b.jpg"}, {}},
        {"the first and the last gone", {"a.jpg", "b.jpg", "c.jpg"}, {"a.jpg", "c.jpg"}, {}},
        {"one copied in", {"a.jpg", "c.jpg"}, {}, {"b.jpg"}},
        {"added at both ends", {"b.jpg"}, {}, {"a.jpg", "z.jpg"}},
        {"one replaced by another", {"a.jpg", "b.jpg"}, {"a.jpg"}, {"A.jpg", "c.jpg"}},
        {"all gone", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"}, {}},
        {"many arrive at once", {"a.jpg"}, {}, many},
        {"many leave at once", many, many.mid(0, 30), {"zz.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so files left by one case cannot appear in the next.
        QTemporaryDir folder;
        const auto write = [&](const QStringList& names) {
            for (const QString& name : names) {
                QFile file(folder.filePath(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        };
        write(c.before);
        FileList list(platform_);
        list.setPath(FileName::fromText(folder.path()));
        // Gives the refresh a selection to drop.
        list.setSelected(0, true);
        for (const QString& name : c.removed) {
            ASSERT_TRUE(QFile::remove(folder.filePath(name)));
        }
        write(c.added);
        list.refresh();

        // The expected lines are worked out from the disk, not from the table. No name filter is
        // needed, as all names in the table end in .jpg and fit the default pattern.
        QStringList expected = QDir(folder.path()).entryList(QDir::Files);
        // The same order as the list's: folded first, then by code, so A.jpg would come before
        // a.jpg.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const int folded = a.compare(b, Qt::CaseInsensitive);
            return folded != 0 ? folded < 0 : a < b;
        });
        EXPECT_EQ(lines(list), expected);
        EXPECT_EQ(list.listIndex(), -1);
        // Checks that the last line still leads to the right name after the update. When all files
        // are gone the index is -1 and ignored, expected.value(-1) is an empty string, and both
        // sides are an empty name.
        list.setSelected(list.listCount() - 1, true);
        EXPECT_EQ(list.fileName(), FileName::fromText(expected.value(expected.size() - 1)));
    }
}

TEST_F(FileListTest, TheFolderAlreadyListedIsNotReadAgain) {
    addFiles({"a.jpg", "b.jpg"});
    FileList list(platform_);
    list.setPath(root());
    list.setSelected(1, true);
    const int reads = platform_.calls(Operation::ListFolder);
    // The trailing slash names the same folder, so nothing is read and the selection stays. Only
    // the refresh below reads again, and it drops the selection.
    list.setPath(FileName::fromText(folder_.path() + "/"));
    EXPECT_EQ(platform_.calls(Operation::ListFolder), reads);
    EXPECT_EQ(list.listIndex(), 1);
    list.refresh();
    EXPECT_EQ(platform_.calls(Operation::ListFolder), reads + 1);
    EXPECT_EQ(list.listIndex(), -1);
}

TEST_F(FileListTest, FolderThatCannotBeListedLeavesTheListEmpty) {
    addFiles({"a.jpg", "b.jpg"});
    FileList list(platform_);
    list.setPath(root());
    list.setSelected(1, true);
    ASSERT_EQ(list.listCount(), 2);

    // The old lines must go even though the new folder gives none to replace them.
    list.setPath(FileName::fromText(path("missing")));
    EXPECT_EQ(list.listCount(), 0);
    EXPECT_EQ(list.listIndex(), -1);

    list.setPath(root());
    ASSERT_EQ(list.listCount(), 2);
    // Here the path stays the same and the read itself fails; lines from the last good read must
    // not remain.
    platform_.failWith(Operation::ListFolder, ErrorNumber::PermissionDenied);
    list.refresh();
    EXPECT_EQ(list.listCount(), 0);
    EXPECT_EQ(list.fileName(), FileName());
}

// On a volume that does not say its entries' kinds, a name the pattern turns down is never
// asked about: a card holds far more than the pictures wanted.
TEST_F(FileListTest, OnAVolumeWithoutKindsOnlyMatchingNamesAreStated) {
    QStringList names;
    for (int i = 0; i < 50; ++i) names.append(QStringLiteral("clip%1.mov").arg(i));
    addFiles(names);
    addFiles({"a.jpg", "b.GIF", "c.bmp"});
    ASSERT_TRUE(QDir(folder_.path()).mkdir("DCIM"));
    ASSERT_TRUE(QDir(folder_.path()).mkdir("album.jpg"));
    platform_.noEntryTypes = true;
    struct Case {
        QString pattern;
        QStringList expected;
        int stats;
    };
    // For the first pattern the three files and the folder album.jpg match by name, which makes
    // four stats, and album.jpg is then dropped as a folder. "?.jpg" fits a.jpg alone, and "*.png"
    // fits nothing, so nothing is asked. DCIM and the fifty clips are never asked about.
    const std::vector<Case> cases = {
        {"*.gif;*.jpg;*.bmp", {"a.jpg", "b.GIF", "c.bmp"}, 4},
        {"?.jpg", {"a.jpg"}, 1},
        {"*.png", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        FileList list(platform_);
        list.setPattern(c.pattern);
        // The platform is shared by the cases and its count keeps growing, so the difference
        // across setPath() is what counts.
        const int before = platform_.calls(Operation::StatEntry);
        list.setPath(root());
        EXPECT_EQ(lines(list), c.expected);
        EXPECT_EQ(platform_.calls(Operation::StatEntry) - before, c.stats);
    }
}

}  // namespace
}  // namespace zubrik
