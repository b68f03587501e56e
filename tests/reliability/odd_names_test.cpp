// SPDX-License-Identifier: MIT
// Japanese, spaced, hidden, long and case-twin names through the whole loop in the real window:
// listed, previewed, transferred and numbered like any other.
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <utility>
#include <vector>

#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::readFile;

// Drives the real window with awkward file and folder names and checks the disk afterwards. One
// parameterised test builds both folders from a case, picks them in the window, then presses the
// same slot button once per file and lets the window choose the next line. The pictures' bytes are
// read before the window opens and compared after the last click, so a swapped or altered file
// shows up. A move case has to switch mode before its first click.
struct Case {
    const char* name;
    QString sourceFolder;
    QString targetFolder;
    QStringList files;         // in the order the list shows them
    QStringList alreadyThere;  // in the target folder beforehand
    bool move;
    // Looked up by source name, so the order is free: the Spaces case lists them differently from
    // files. A source name missing from files would be compared with empty bytes, since QMap's
    // operator[] adds the key.
    std::vector<std::pair<QString, QString>> arrivals;  // source name -> name in the target
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// 82 three-byte characters and ".jpg": 250 bytes, which numbering takes to 254.
const QString kLongJapanese = QStringLiteral("写").repeated(82) + QStringLiteral(".jpg");
// Numbering puts four digits before the extension and keeps all 82 characters: 246 + 4 + 4 = 254
// bytes, just under the 255 that common Linux file systems allow.
const QString kLongNumbered = QStringLiteral("写").repeated(82) + QStringLiteral("0000.jpg");
// 246 ASCII letters and ".jpg": 250 bytes.
const QString kLongAscii = QString(246, QLatin1Char('x')) + QStringLiteral(".jpg");

// A taken name that ends in digits counts on from them, 写真0012 to 写真0013; one without digits gets
// 0000, as a.jpg becomes a0000.jpg. A.jpg and a.jpg are two names, so with a.jpg already in the
// target only the second is numbered. Those two cases need a file system that tells case apart, or
// the source could not hold both.
std::vector<Case> cases() {
    const QString photo12 = QStringLiteral("写真0012.jpg");
    const QString photo13 = QStringLiteral("写真0013.jpg");
    return {
        {"JapaneseNamesCountOn",
         QStringLiteral("元の写真"),
         QStringLiteral("整理済み"),
         {photo12},
         {photo12},
         false,
         {{photo12, photo13}}},
        {"JapaneseNamesCountOnWhenMoving",
         QStringLiteral("元の写真"),
         QStringLiteral("整理済み"),
         {photo12},
         {photo12},
         true,
         {{photo12, photo13}}},
        {"Spaces",
         QStringLiteral("my source folder"),
         QStringLiteral("sorted  out "),
         {QStringLiteral(" leading.jpg"), QStringLiteral("trailing .jpg"),
          QStringLiteral("two  spaces.jpg")},
         {QStringLiteral("two  spaces.jpg")},
         false,
         {{QStringLiteral(" leading.jpg"), QStringLiteral(" leading.jpg")},
          {QStringLiteral("two  spaces.jpg"), QStringLiteral("two  spaces0000.jpg")},
          {QStringLiteral("trailing .jpg"), QStringLiteral("trailing .jpg")}}},
        {"DestinationFolderWithALeadingDot",
         QStringLiteral("source"),
         QStringLiteral(".hidden target"),
         {QStringLiteral("one.jpg"), QStringLiteral("two.jpg")},
         {},
         true,
         {{QStringLiteral("one.jpg"), QStringLiteral("one.jpg")},
          {QStringLiteral("two.jpg"), QStringLiteral("two.jpg")}}},
        {"LongNames",
         QStringLiteral("source"),
         QStringLiteral("target"),
         {kLongAscii, kLongJapanese},
         {kLongJapanese},
         false,
         {{kLongAscii, kLongAscii}, {kLongJapanese, kLongNumbered}}},
        {"NamesThatDifferOnlyInCase",
         QStringLiteral("source"),
         QStringLiteral("target"),
         {QStringLiteral("A.jpg"), QStringLiteral("a.jpg")},
         {},
         false,
         {{QStringLiteral("A.jpg"), QStringLiteral("A.jpg")},
          {QStringLiteral("a.jpg"), QStringLiteral("a.jpg")}}},
        {"NamesThatDifferOnlyInCaseWhenMoving",
         QStringLiteral("source"),
         QStringLiteral("target"),
         {QStringLiteral("A.jpg"), QStringLiteral("a.jpg")},
         {QStringLiteral("a.jpg")},
         true,
         {{QStringLiteral("A.jpg"), QStringLiteral("A.jpg")},
          {QStringLiteral("a.jpg"), QStringLiteral("a0000.jpg")}}},
    };
}

class OddNamesTest : public WindowTest, public ::testing::WithParamInterface<Case> {
protected:
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    QStringList listed() {
        QStringList names;
        for (int i = 0; i < files()->listCount(); ++i) names << files()->lineText(i);
        return names;
    }
};

TEST_P(OddNamesTest, ListedPreviewedAndTransferredUnderTheirOwnNames) {
    const Case& c = GetParam();
    const QString source = path(c.sourceFolder);
    const QString target = path(c.targetFolder);
    settle();
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(QDir().mkpath(target));
    QMap<QString, QByteArray> original;
    for (int i = 0; i < c.files.size(); ++i) {
        // Sizes of their own, so that each file's bytes differ from every other's.
        writePicture(source + QLatin1Char('/') + c.files[i], 20 + i, 12 + i, "JPEG");
        original[c.files[i]] = readFile(source + QLatin1Char('/') + c.files[i]);
    }
    for (const QString& name : c.alreadyThere) {
        // The text carries the file's own name, so the comparison at the end tells an overwritten
        // file from an untouched one.
        test::writeFile(target + QLatin1Char('/') + name, "already there: " + name.toUtf8());
    }

    open();
    chooseSlotFolder(0, target);
    settle();
    EXPECT_EQ(window->folderName(0)->text(), c.targetFolder);
    // Copy cases never click this, so they run in the mode the window opens in.
    if (c.move) QTest::mouseClick(find<QWidget>(QStringLiteral("Label1")), Qt::LeftButton);
    settle();
    ASSERT_TRUE(window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                    ->setPath(FileName::fromText(source)));
    ASSERT_TRUE(filesListed());
    settle();
    ASSERT_EQ(listed(), c.files);

    for (const QString& name : c.files) {
        settle();
        ASSERT_TRUE(window->state().picLoaded) << files()->fileName().toStdString();
        // Copying moves on a line; moving takes the first remaining line: the same file.
        settle();
        EXPECT_EQ(files()->fileName(), FileName::fromText(name)) << name.toStdString();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
        settle();
    }

    settle();
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u'|').toStdString();
    QStringList expectedTarget = c.alreadyThere;
    for (const auto& [from, to] : c.arrivals) {
        settle();
        EXPECT_EQ(readFile(target + QLatin1Char('/') + to), original[from]) << to.toStdString();
        expectedTarget << to;
    }
    for (const QString& name : c.alreadyThere) {
        settle();
        EXPECT_EQ(readFile(target + QLatin1Char('/') + name), "already there: " + name.toUtf8());
    }
    // The folder listing has its own order and the expected list starts with the files already
    // there, so both are sorted. Sorting and removing duplicates are case-sensitive: A.jpg and
    // a.jpg stay two entries.
    const auto sorted = [](QStringList names) {
        names.sort();
        names.removeDuplicates();
        return names;
    };
    // Without Hidden, QDir leaves out names with a leading dot, and a stray hidden file would pass
    // unnoticed.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    settle();
    EXPECT_EQ(sorted(QDir(target).entryList(everything)), sorted(expectedTarget));
    EXPECT_EQ(sorted(QDir(source).entryList(everything)), c.move ? QStringList{} : sorted(c.files));
    for (const QString& name : c.move ? QStringList{} : c.files) {
        settle();
        EXPECT_EQ(readFile(source + QLatin1Char('/') + name), original[name]);
    }
}

// GoogleTest wants these names unique and without spaces or punctuation, which limits what
// Case::name may hold.
std::string caseName(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Names, OddNamesTest, ::testing::ValuesIn(cases()), caseName);

}  // namespace
}  // namespace zubrik
