// SPDX-License-Identifier: MIT
// Names that are not UTF-8 (Shift-JIS from old Windows archives and cameras, Latin-1) through
// the whole loop in the real window, beside a name that really holds U+FFFD: each is listed
// readably, previewed as its own picture, and copied, moved and numbered under its own bytes.
// The files are made and checked with system calls on bytes, not through the program's own
// file functions.
#include <QBuffer>
#include <QFile>
#include <QLineEdit>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/file_name.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"

namespace zubrik {
namespace {

// 写真0012.jpg in Shift-JIS, café.jpg in Latin-1, and caf�.jpg in UTF-8 with a real U+FFFD.
const QByteArray kShiftJis(
    "\x8e\xca\x90\x5e"
    "0012.jpg");
const QByteArray kLatin1("caf\xe9.jpg");
const QByteArray kReplacementChar("caf\xef\xbf\xbd.jpg");
// The same names numbered: digits counted on or added before the extension, every other
// byte kept.
const QByteArray kShiftJisNumbered(
    "\x8e\xca\x90\x5e"
    "0013.jpg");
const QByteArray kLatin1Numbered(
    "caf\xe9"
    "0000.jpg");
const QByteArray kReplacementCharNumbered(
    "caf\xef\xbf\xbd"
    "0000.jpg");
// 元の写真 in Shift-JIS, trié in Latin-1: the folders are not UTF-8 either.
const QByteArray kSourceFolder("\x8c\xb3\x82\xcc\x8e\xca\x90\x5e");
const QByteArray kTargetFolder("tri\xe9");

struct Picture {
    QByteArray name;
    int width, height;
    QColor colour;
    QRect shown;  // where the preview box shows it
};

// Each with its own shape and colour, so that a preview of the wrong file shows.
const std::vector<Picture> kPictures{
    {kShiftJis, 30, 30, QColor(220, 30, 30), {144, 32, 273, 273}},
    {kLatin1, 40, 20, QColor(30, 200, 30), {144, 32, 273, 137}},
    {kReplacementChar, 20, 40, QColor(30, 30, 220), {144, 32, 181, 361}},
};

// The order the list shows them in: the Latin-1 and the U+FFFD name read alike, and the name
// itself decides between them.
const std::vector<QByteArray> kListOrder{kLatin1, kReplacementChar, kShiftJis};
const QStringList kListTexts{QStringLiteral("caf\uFFFD.jpg"), QStringLiteral("caf\uFFFD.jpg"),
                             QStringLiteral("写真0012.jpg")};

struct Case {
    const char* name;
    bool move;
    bool overwrite;
    std::vector<QByteArray> alreadyThere;       // in the target beforehand
    std::map<QByteArray, QByteArray> arrivals;  // source name -> name in the target
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<Case> cases() {
    const std::map<QByteArray, QByteArray> ownNames{
        {kShiftJis, kShiftJis}, {kLatin1, kLatin1}, {kReplacementChar, kReplacementChar}};
    const std::map<QByteArray, QByteArray> numbered{{kShiftJis, kShiftJisNumbered},
                                                    {kLatin1, kLatin1Numbered},
                                                    {kReplacementChar, kReplacementCharNumbered}};
    const std::vector<QByteArray> all{kShiftJis, kLatin1, kReplacementChar};
    return {
        {"Copied", false, false, {}, ownNames},
        {"Moved", true, false, {}, ownNames},
        {"CopiedAndNumbered", false, false, all, numbered},
        {"MovedAndNumbered", true, false, all, numbered},
        // Only the U+FFFD name is taken: the Latin-1 file is not numbered for it.
        {"OnlyTheReplacementCharNameTaken",
         false,
         false,
         {kReplacementChar},
         {{kShiftJis, kShiftJis},
          {kLatin1, kLatin1},
          {kReplacementChar, kReplacementCharNumbered}}},
        {"OnlyTheLatin1NameTaken",
         true,
         false,
         {kLatin1},
         {{kShiftJis, kShiftJis},
          {kLatin1, kLatin1Numbered},
          {kReplacementChar, kReplacementChar}}},
        // Overwriting replaces the file of that very name and no other.
        {"OverwritingOnlyTheReplacementCharName", false, true, {kReplacementChar}, ownNames},
        {"OverwritingWhenMoving", true, true, all, ownNames},
    };
}

QByteArray jpegOf(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    image.fill(picture.colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    return bytes;
}

void writeAt(const QByteArray& path, const QByteArray& content) {
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toHex().toStdString();
    ASSERT_EQ(write(fd, content.constData(), content.size()), content.size());
    ASSERT_EQ(close(fd), 0);
}

QByteArray readAt(const QByteArray& path) {
    QFile file;
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) close(fd);
        return "(missing)";
    }
    return file.readAll();
}

std::vector<QByteArray> namesAt(const QByteArray& folder) {
    std::vector<QByteArray> names;
    DIR* dir = opendir(folder.constData());
    if (dir == nullptr) return names;
    for (const dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string hex(const QByteArray& bytes) { return bytes.toHex(' ').toStdString(); }

std::vector<std::string> hex(const std::vector<QByteArray>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const QByteArray& name : names) out.push_back(hex(name));
    return out;
}

// Whether the picture shown is mostly the colour given (JPEG shifts it a little).
bool showsColour(const QImage& image, const QColor& colour) {
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(centre.red() - colour.red()) < 40 &&
           std::abs(centre.green() - colour.green()) < 40 &&
           std::abs(centre.blue() - colour.blue()) < 40;
}

class ByteNamesTest : public WindowTest, public ::testing::WithParamInterface<Case> {
protected:
    // QTemporaryDir cannot remove names that are not UTF-8, so they go here, by their bytes.
    void TearDown() override {
        WindowTest::TearDown();
        nftw(
            rootBytes().constData(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 8,
            FTW_DEPTH | FTW_PHYS);
    }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    QByteArray rootBytes() const { return QFile::encodeName(root.path()); }
    const Picture& pictureNamed(const QByteArray& name) {
        return *std::find_if(kPictures.begin(), kPictures.end(),
                             [&](const Picture& p) { return p.name == name; });
    }
    // Opens a folder by double-clicking its line in the folder list, as the user does.
    void doubleClickFolderLine(DirectoryList* list, const QString& text) {
        const QList<QListWidgetItem*> lines = list->findItems(text, Qt::MatchExactly);
        settle();
        ASSERT_EQ(lines.size(), 1) << text.toStdString();
        const QRect place = list->visualItemRect(lines.first());
        // A real double-click arrives as a click and then the double-click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        settle();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
        settle();
    }
};

TEST_P(ByteNamesTest, ListedPreviewedAndTransferredUnderTheirOwnBytes) {
    const Case& c = GetParam();
    const QByteArray source = rootBytes() + '/' + kSourceFolder;
    const QByteArray target = rootBytes() + '/' + kTargetFolder;
    settle();
    ASSERT_EQ(mkdir(source.constData(), 0755), 0);
    ASSERT_EQ(mkdir(target.constData(), 0755), 0);
    std::map<QByteArray, QByteArray> original;
    for (const Picture& picture : kPictures) {
        original[picture.name] = jpegOf(picture);
        writeAt(source + '/' + picture.name, original[picture.name]);
    }
    for (const QByteArray& name : c.alreadyThere) {
        writeAt(target + '/' + name, "already there: " + name);
    }

    open();
    // The slot's folder is chosen in the dialog through its line, and shown readably.
    withDialog(0, [&](QDialog& dialog) {
        auto* list = dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"));
        settle();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->setPath(FileName::fromText(root.path())));
        doubleClickFolderLine(list, QStringLiteral("tri\uFFFD"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CmdOk2")), Qt::LeftButton);
        settle();
    });
    settle();
    EXPECT_EQ(window->folderName(0)->text(), QStringLiteral("tri\uFFFD"));
    EXPECT_EQ(window->sendFname(0)->text(),
              FileName::fromText(root.path()).shown() + QStringLiteral("/tri\uFFFD"));
    // Opened again, the dialog starts at that very folder.
    withDialog(0, [&](QDialog& dialog) {
        auto* list = dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"));
        settle();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(hex(list->path().bytes()), hex(target));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CmdCancel2")),
                          Qt::LeftButton);
        settle();
    });
    if (c.move) QTest::mouseClick(find<QWidget>(QStringLiteral("Label1")), Qt::LeftButton);
    if (c.overwrite) QTest::mouseClick(find<QWidget>(QStringLiteral("Label2")), Qt::LeftButton);

    auto* folders = find<DirectoryList>(QStringLiteral("dirList"));
    doubleClickFolderLine(folders, QStringLiteral("元の写真"));
    ASSERT_TRUE(filesListed());
    settle();
    EXPECT_EQ(folders->currentItem()->text(), QStringLiteral("元の写真"));

    QStringList texts;
    std::vector<QByteArray> names;
    for (int i = 0; i < files()->listCount(); ++i) {
        texts << files()->lineText(i);
        files()->setSelected(i, true);
        names.push_back(files()->fileName().bytes());
    }
    settle();
    EXPECT_EQ(texts, kListTexts);
    ASSERT_EQ(hex(names), hex(kListOrder));

    // Selecting the first line by hand previews it; each transfer previews the next.
    files()->setSelected(files()->listCount() - 1, false);
    QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, files()->lineRect(0).center());
    settle();
    auto* preview = find<PictureBox>(QStringLiteral("Picture1"));
    for (const QByteArray& name : kListOrder) {
        const Picture& picture = pictureNamed(name);
        settle();
        ASSERT_EQ(hex(files()->fileName().bytes()), hex(name));
        ASSERT_TRUE(window->state().picLoaded) << hex(name);
        EXPECT_EQ(clientGeometry(preview), picture.shown) << hex(name);
        EXPECT_TRUE(showsColour(preview->picture(), picture.colour)) << hex(name);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
        settle();
    }

    settle();
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u'|').toStdString();
    std::vector<QByteArray> expectedTarget;
    for (const auto& [from, to] : c.arrivals) {
        settle();
        EXPECT_EQ(readAt(target + '/' + to), original[from]) << hex(from) << " -> " << hex(to);
        expectedTarget.push_back(to);
    }
    for (const QByteArray& name : c.alreadyThere) {
        if (c.overwrite) continue;
        settle();
        EXPECT_EQ(readAt(target + '/' + name), "already there: " + name) << hex(name);
        expectedTarget.push_back(name);
    }
    std::sort(expectedTarget.begin(), expectedTarget.end());
    expectedTarget.erase(std::unique(expectedTarget.begin(), expectedTarget.end()),
                         expectedTarget.end());
    settle();
    EXPECT_EQ(hex(namesAt(target)), hex(expectedTarget));
    if (c.move) {
        settle();
        EXPECT_EQ(hex(namesAt(source)), hex(std::vector<QByteArray>{}));
    } else {
        std::vector<QByteArray> all;
        all.reserve(std::size(kPictures));
        for (const Picture& picture : kPictures) all.push_back(picture.name);
        std::sort(all.begin(), all.end());
        settle();
        EXPECT_EQ(hex(namesAt(source)), hex(all));
        for (const Picture& picture : kPictures) {
            settle();
            EXPECT_EQ(readAt(source + '/' + picture.name), original[picture.name]);
        }
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Names, ByteNamesTest, ::testing::ValuesIn(cases()), caseName);

}  // namespace
}  // namespace zubrik
