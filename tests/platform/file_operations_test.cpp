// SPDX-License-Identifier: MIT
// exists, clear attributes, delete and same-file on a real temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>

#include "tests/support/platform_test.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::isFolder;
using test::makeFolder;
using test::makeSymlink;
using test::statOf;
using test::writeFile;

using FileOperationsTest = test::PlatformTest;

// Runs the platform's existence, attribute, delete and same-file calls on real files and checks
// the result against the disk. Clearing and restoring attributes belong together: clearAttributes
// remembers one file, which restoreAttributes then reads, so the order of calls matters. Symbolic
// links run through several tests because the calls treat them differently: exists accepts a link
// that leads nowhere, clearAttributes reports nothing found there and leaves a link's target
// alone, and isSameFile follows the link.
TEST_F(FileOperationsTest, ExistsForEveryKindOfNameAndOnlyThen) {
    writeFile(path("plain.jpg"), "x");
    writeFile(path("readonly.jpg"), "x");
    ASSERT_EQ(chmod(path("readonly.jpg").data(), 0444), 0);
    writeFile(path(".hidden.jpg"), "x");
    writeFile(path("locked.jpg"), "x");
    // With no permission bits an ordinary user cannot open the file, yet its name is there, so
    // existence must not be judged by opening.
    ASSERT_EQ(chmod(path("locked.jpg").data(), 0), 0);
    ASSERT_TRUE(makeFolder(path("sub.jpg")));
    makeSymlink(path("gone.jpg"), path("dangling.jpg"));

    // The last two rows fail on the way to the name: one through a folder that is missing, the
    // other through a file used as a folder. Both must be a plain false.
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
        EXPECT_EQ(platform.exists(path(c.name)), c.exists) << c.name;
    }
    EXPECT_FALSE(platform.exists(FileName()));
}

TEST_F(FileOperationsTest, ClearAttributesMakesAReadOnlyFileWritableAndKeepsTheOtherBits) {
    const FileName file = path("readonly.jpg");
    writeFile(file, "x");
    ASSERT_EQ(chmod(file.data(), 0444), 0);

    EXPECT_EQ(platform.clearAttributes(file), ErrorNumber::Success);

    // Only the owner's write bit is added: 0444 | 0200 = 0644. The mask drops the file type from
    // st_mode and keeps the permission and special bits.
    EXPECT_EQ(statOf(file).st_mode & 07777, 0644u);
}

TEST_F(FileOperationsTest, ClearAttributesOnAWritableFileChangesNothing) {
    const FileName file = path("plain.jpg");
    writeFile(file, "x");
    ASSERT_EQ(chmod(file.data(), 0640), 0);

    EXPECT_EQ(platform.clearAttributes(file), ErrorNumber::Success);

    // A call that simply set 0644 would show here as a read bit added for others.
    EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);
}

TEST_F(FileOperationsTest, ClearAttributesWhereNothingIsThereIsFileNotFound) {
    makeSymlink(path("gone.jpg"), path("dangling.jpg"));
    for (const char* name : {"nothing.jpg", "dangling.jpg"}) {
        EXPECT_EQ(platform.clearAttributes(path(name)), ErrorNumber::FileNotFound) << name;
    }
    // The number behind the name is pinned too, so renumbering the enumeration fails here.
    EXPECT_EQ(static_cast<int>(platform.clearAttributes(path("nothing.jpg"))), 53);
    // A folder that has gone is a failure of its own, which the user is told of.
    EXPECT_EQ(platform.clearAttributes(path("nofolder/x.jpg")), ErrorNumber::PathNotFound);
}

// A link at the target's name is replaced as a name; the file it leads to, here outside the
// destination, must not become writable.
TEST_F(FileOperationsTest, ClearAttributesNeverActsThroughALink) {
    const FileName guarded = path("elsewhere/guarded.jpg");
    const FileName link = path("link.jpg");
    ASSERT_TRUE(makeFolder(path("elsewhere")));
    writeFile(guarded, "x");
    ASSERT_EQ(chmod(guarded.data(), 0444), 0);
    makeSymlink(guarded, link);

    // Leaving the link's target alone still counts as success, so a caller can go on to replace
    // the link.
    EXPECT_EQ(platform.clearAttributes(link), ErrorNumber::Success);
    EXPECT_EQ(platform.restoreAttributes(link), ErrorNumber::Success);

    EXPECT_EQ(statOf(guarded).st_mode & 07777, 0444u);
    EXPECT_TRUE(test::isSymlink(link));
}

TEST_F(FileOperationsTest, RestoreAttributesPutsBackOnlyWhatClearChangedOnTheSameFile) {
    const auto bitsOf = [this](const char* name) { return statOf(path(name)).st_mode & 07777; };
    // A failed ASSERT inside a lambda leaves only the lambda; the test itself would carry on.
    const auto make = [this](const char* name, mode_t bits) {
        writeFile(path(name), "x");
        ASSERT_EQ(chmod(path(name).data(), bits), 0);
    };

    // A failed transfer: the same file is still there.
    make("kept.jpg", 0444);
    ASSERT_EQ(platform.clearAttributes(path("kept.jpg")), ErrorNumber::Success);
    ASSERT_EQ(bitsOf("kept.jpg"), 0644u);
    EXPECT_EQ(platform.restoreAttributes(path("kept.jpg")), ErrorNumber::Success);
    EXPECT_EQ(bitsOf("kept.jpg"), 0444u);

    // A transfer that replaced it: the new file keeps its own bits.
    make("replaced.jpg", 0444);
    ASSERT_EQ(platform.clearAttributes(path("replaced.jpg")), ErrorNumber::Success);
    make("new.jpg", 0600);
    // The path now leads to another file. A memory kept by path alone would put the old 0444 on
    // it.
    ASSERT_EQ(rename(path("new.jpg").data(), path("replaced.jpg").data()), 0);
    EXPECT_EQ(platform.restoreAttributes(path("replaced.jpg")), ErrorNumber::Success);
    EXPECT_EQ(bitsOf("replaced.jpg"), 0600u);

    // A file that was writable already, or another path, is left as it is.
    make("plain.jpg", 0640);
    make("other.jpg", 0444);
    ASSERT_EQ(platform.clearAttributes(path("other.jpg")), ErrorNumber::Success);
    // This clear has nothing to change but still displaces the memory of other.jpg, which is why
    // that file stays at 0644 below.
    ASSERT_EQ(platform.clearAttributes(path("plain.jpg")), ErrorNumber::Success);
    // Changed after the clear, so a restore that wrote the earlier 0640 back would be noticed.
    ASSERT_EQ(chmod(path("plain.jpg").data(), 0600), 0);
    EXPECT_EQ(platform.restoreAttributes(path("plain.jpg")), ErrorNumber::Success);
    EXPECT_EQ(bitsOf("plain.jpg"), 0600u);
    EXPECT_EQ(platform.restoreAttributes(path("other.jpg")), ErrorNumber::Success);
    EXPECT_EQ(bitsOf("other.jpg"), 0644u) << "only the last clear is remembered";
}

TEST_F(FileOperationsTest, DeleteRemovesAFileAndRefusesWhatIsNotOne) {
    const FileName plain = path("plain.jpg");
    const FileName readOnly = path("readonly.jpg");
    const FileName folderName = path("sub.jpg");
    writeFile(plain, "x");
    writeFile(readOnly, "x");
    ASSERT_EQ(chmod(readOnly.data(), 0444), 0);
    ASSERT_TRUE(makeFolder(folderName));

    EXPECT_EQ(platform.deleteFile(plain), ErrorNumber::Success);
    EXPECT_FALSE(test::exists(plain));
    // Removing a name needs write permission on the folder, not on the file, so 0444 is no
    // obstacle.
    EXPECT_EQ(platform.deleteFile(readOnly), ErrorNumber::Success);
    EXPECT_FALSE(test::exists(readOnly));
    // The file went two calls earlier; a second delete must say so and not report success.
    EXPECT_EQ(platform.deleteFile(plain), ErrorNumber::FileNotFound);
    EXPECT_EQ(platform.deleteFile(folderName), ErrorNumber::PathFileAccess);
    EXPECT_TRUE(isFolder(folderName));
}

TEST_F(FileOperationsTest, SameFileThroughEveryKindOfSecondName) {
    const FileName first = path("a.jpg");
    writeFile(first, "same bytes");
    // Equal content in a separate file, so a comparison of bytes would wrongly call the two the
    // same.
    writeFile(path("twin.jpg"), "same bytes");
    ASSERT_EQ(link(first.data(), path("hard.jpg").data()), 0);
    makeSymlink(first, path("soft.jpg"));
    // Needed by "sub/../a.jpg" below: the system resolves ".." only through a folder that exists.
    ASSERT_TRUE(makeFolder(path("sub")));

    const struct {
        FileName second;
        bool same;
    } cases[] = {
        {first, true},
        {path("sub/../a.jpg"), true},
        {path("hard.jpg"), true},
        {path("soft.jpg"), true},
        {path("twin.jpg"), false},
        {path("nothing.jpg"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform.isSameFile(first, c.second), c.same) << c.second.toStdString();
    }
    // Equal names are not enough: where no file is there, the answer is false even for a name and
    // itself.
    EXPECT_FALSE(platform.isSameFile(path("nothing.jpg"), path("nothing.jpg")));
}

}  // namespace
}  // namespace zubrik
