// exists, clear attributes, delete and same-file on a real temporary folder.
#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>

#include "tests/support/platform_test.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::makeSymlink;
using test::statOf;
using test::writeFile;

using FileOperationsTest = test::PlatformTest;

TEST_F(FileOperationsTest, ExistsForEveryKindOfNameAndOnlyThen) {
    writeFile(at("plain.jpg"), "x");
    writeFile(at("readonly.jpg"), "x");
    ASSERT_EQ(chmod(QFile::encodeName(at("readonly.jpg")).constData(), 0444), 0);
    writeFile(at(".hidden.jpg"), "x");
    writeFile(at("locked.jpg"), "x");
    ASSERT_EQ(chmod(QFile::encodeName(at("locked.jpg")).constData(), 0), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub.jpg"));
    makeSymlink(at("gone.jpg"), at("dangling.jpg"));

    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"plain.jpg", true},    {"readonly.jpg", true}, {".hidden.jpg", true},
        {"locked.jpg", true},   {"sub.jpg", true},      {"dangling.jpg", true},
        {"nothing.jpg", false}, {"gone.jpg", false},    {"nofolder/plain.jpg", false},
        {"plain.jpg/x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform.exists(at(c.name)), c.exists) << c.name;
    }
    EXPECT_FALSE(platform.exists(QString()));
}

TEST_F(FileOperationsTest, ClearAttributesMakesAReadOnlyFileWritableAndKeepsTheOtherBits) {
    writeFile(at("readonly.jpg"), "x");
    ASSERT_EQ(chmod(QFile::encodeName(at("readonly.jpg")).constData(), 0444), 0);

    EXPECT_EQ(platform.clearAttributes(at("readonly.jpg")), ErrorNumber::Success);

    EXPECT_EQ(statOf(at("readonly.jpg")).st_mode & 07777, 0644u);
}

TEST_F(FileOperationsTest, ClearAttributesOnAWritableFileChangesNothing) {
    writeFile(at("plain.jpg"), "x");
    ASSERT_EQ(chmod(QFile::encodeName(at("plain.jpg")).constData(), 0640), 0);

    EXPECT_EQ(platform.clearAttributes(at("plain.jpg")), ErrorNumber::Success);

    EXPECT_EQ(statOf(at("plain.jpg")).st_mode & 07777, 0640u);
}

TEST_F(FileOperationsTest, ClearAttributesWhereNothingIsThereIsFileNotFound) {
    makeSymlink(at("gone.jpg"), at("dangling.jpg"));
    for (const char* name : {"nothing.jpg", "dangling.jpg"}) {
        EXPECT_EQ(platform.clearAttributes(at(name)), ErrorNumber::FileNotFound) << name;
    }
    EXPECT_EQ(static_cast<int>(platform.clearAttributes(at("nothing.jpg"))), 53);
    // A folder that has gone is a failure of its own, which the user is told of.
    EXPECT_EQ(platform.clearAttributes(at("nofolder/x.jpg")), ErrorNumber::PathNotFound);
}

// A link at the target's name is replaced as a name; the file it leads to, here outside the
// destination, must not become writable.
TEST_F(FileOperationsTest, ClearAttributesNeverActsThroughALink) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("elsewhere"));
    writeFile(at("elsewhere/guarded.jpg"), "x");
    ASSERT_EQ(chmod(QFile::encodeName(at("elsewhere/guarded.jpg")).constData(), 0444), 0);
    makeSymlink(at("elsewhere/guarded.jpg"), at("link.jpg"));

    EXPECT_EQ(platform.clearAttributes(at("link.jpg")), ErrorNumber::Success);
    EXPECT_EQ(platform.restoreAttributes(at("link.jpg")), ErrorNumber::Success);

    EXPECT_EQ(statOf(at("elsewhere/guarded.jpg")).st_mode & 07777, 0444u);
    EXPECT_TRUE(QFileInfo(at("link.jpg")).isSymLink());
}

TEST_F(FileOperationsTest, RestoreAttributesPutsBackOnlyWhatClearChangedOnTheSameFile) {
    const auto bitsOf = [this](const char* name) { return statOf(at(name)).st_mode & 07777; };
    const auto make = [this](const char* name, mode_t bits) {
        writeFile(at(name), "x");
        ASSERT_EQ(chmod(QFile::encodeName(at(name)).constData(), bits), 0);
    };

    // A failed transfer: the same file is still there.
    make("kept.jpg", 0444);
    ASSERT_EQ(platform.clearAttributes(at("kept.jpg")), ErrorNumber::Success);
    ASSERT_EQ(bitsOf("kept.jpg"), 0644u);
    EXPECT_EQ(platform.restoreAttributes(at("kept.jpg")), ErrorNumber::Success);
    EXPECT_EQ(bitsOf("kept.jpg"), 0444u);

    // A transfer that replaced it: the new file keeps its own bits.
    make("replaced.jpg", 0444);
    ASSERT_EQ(platform.clearAttributes(at("replaced.jpg")), ErrorNumber::Success);
    make("new.jpg", 0600);
    ASSERT_EQ(rename(QFile::encodeName(at("new.jpg")).constData(),
                     QFile::encodeName(at("replaced.jpg")).constData()),
              0);
    EXPECT_EQ(platform.restoreAttributes(at("replaced.jpg")), ErrorNumber::Success);
    EXPECT_EQ(bitsOf("replaced.jpg"), 0600u);

    // A file that was writable already, or another path, is left as it is.
    make("plain.jpg", 0640);
    make("other.jpg", 0444);
    ASSERT_EQ(platform.clearAttributes(at("other.jpg")), ErrorNumber::Success);
    ASSERT_EQ(platform.clearAttributes(at("plain.jpg")), ErrorNumber::Success);
    ASSERT_EQ(chmod(QFile::encodeName(at("plain.jpg")).constData(), 0600), 0);
    EXPECT_EQ(platform.restoreAttributes(at("plain.jpg")), ErrorNumber::Success);
    EXPECT_EQ(bitsOf("plain.jpg"), 0600u);
    EXPECT_EQ(platform.restoreAttributes(at("other.jpg")), ErrorNumber::Success);
    EXPECT_EQ(bitsOf("other.jpg"), 0644u) << "only the last clear is remembered";
}

TEST_F(FileOperationsTest, DeleteRemovesAFileAndRefusesWhatIsNotOne) {
    writeFile(at("plain.jpg"), "x");
    writeFile(at("readonly.jpg"), "x");
    ASSERT_EQ(chmod(QFile::encodeName(at("readonly.jpg")).constData(), 0444), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub.jpg"));

    EXPECT_EQ(platform.deleteFile(at("plain.jpg")), ErrorNumber::Success);
    EXPECT_FALSE(QFileInfo::exists(at("plain.jpg")));
    EXPECT_EQ(platform.deleteFile(at("readonly.jpg")), ErrorNumber::Success);
    EXPECT_FALSE(QFileInfo::exists(at("readonly.jpg")));
    EXPECT_EQ(platform.deleteFile(at("plain.jpg")), ErrorNumber::FileNotFound);
    EXPECT_EQ(platform.deleteFile(at("sub.jpg")), ErrorNumber::PathFileAccess);
    EXPECT_TRUE(QFileInfo(at("sub.jpg")).isDir());
}

TEST_F(FileOperationsTest, SameFileThroughEveryKindOfSecondName) {
    writeFile(at("a.jpg"), "same bytes");
    writeFile(at("twin.jpg"), "same bytes");
    ASSERT_EQ(link(QFile::encodeName(at("a.jpg")).constData(),
                   QFile::encodeName(at("hard.jpg")).constData()),
              0);
    makeSymlink(at("a.jpg"), at("soft.jpg"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));

    const struct {
        QString second;
        bool same;
    } cases[] = {
        {at("a.jpg"), true},     {folder.path() + "/sub/../a.jpg", true},
        {at("hard.jpg"), true},  {at("soft.jpg"), true},
        {at("twin.jpg"), false}, {at("nothing.jpg"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform.isSameFile(at("a.jpg"), c.second), c.same) << c.second.toStdString();
    }
    EXPECT_FALSE(platform.isSameFile(at("nothing.jpg"), at("nothing.jpg")));
}

}  // namespace
}  // namespace zubrik
