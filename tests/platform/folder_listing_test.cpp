// SPDX-License-Identifier: MIT
// Folder listing and the volume list, on real folders.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>

#include "tests/support/platform_test.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::makeFolder;
using test::makeSymlink;
using test::writeFile;

// Checks which entries a folder listing gives and which mounted volumes are offered. Listings are
// compared as sorted lists, since the order in which a folder yields its entries is not fixed;
// expected names pass through the same sort. UntypedListingTest adds a platform that can withhold
// the entries' kinds and counts the StatEntry calls, so its tests check the cost of a listing as
// well as its content.
std::vector<FileName> sorted(std::vector<FileName> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Sorted here, so callers may list the names in any order; by bytes "B.GIF" comes before "a.jpg".
std::vector<FileName> names(std::initializer_list<QString> texts) {
    std::vector<FileName> result;
    for (const QString& text : texts) result.push_back(FileName::fromText(text));
    return sorted(result);
}

FileName bytes(const char* path) { return FileName::fromBytes(QByteArray(path)); }

using FolderListingTest = test::PlatformTest;

TEST_F(FolderListingTest, ListsVisibleFilesAndFoldersOnly) {
    writeFile(path("a.jpg"), "x");
    writeFile(path("B.GIF"), "x");
    writeFile(path("日本語.bmp"), "x");
    writeFile(path(".hidden.jpg"), "x");
    // Named like a picture, so only its kind can keep it out of the list.
    test::makeFifo(path("pipe.jpg"));
    makeSymlink(path("a.jpg"), path("link.jpg"));
    makeSymlink(path("gone.jpg"), path("dangling.jpg"));
    // The target is made a line later. A link stores just a path, which is followed when the
    // folder is listed.
    makeSymlink(path("sub"), path("linked folder"));
    ASSERT_TRUE(makeFolder(path("sub")));
    ASSERT_TRUE(makeFolder(path(".hidden folder")));
    writeFile(path("sub/inside.jpg"), "x");

    const FolderListing listing = platform.listFolder(root());

    EXPECT_EQ(listing.error, ErrorNumber::Success);
    // link.jpg leads to a file and is listed under its own name; dangling.jpg leads nowhere and is
    // in neither list.
    EXPECT_EQ(sorted(listing.files), names({"a.jpg", "B.GIF", "日本語.bmp", "link.jpg"}));
    EXPECT_EQ(sorted(listing.folders), names({"sub", "linked folder"}));
}

TEST_F(FolderListingTest, LeavesOutASocket) {
    const QByteArray socketPath = path("socket.jpg").bytes();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array and the temporary folder may lie deep. The >= leaves room
    // for the closing zero, which the zeroed address supplies.
    if (socketPath.size() >= static_cast<qsizetype>(sizeof address.sun_path)) GTEST_SKIP();
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const FolderListing listing = platform.listFolder(root());
    close(fd);

    EXPECT_EQ(listing.error, ErrorNumber::Success);
    EXPECT_TRUE(listing.files.empty());
}

TEST_F(FolderListingTest, AnEmptyFolderListsNothing) {
    const FolderListing listing = platform.listFolder(root());
    EXPECT_EQ(listing.error, ErrorNumber::Success);
    EXPECT_TRUE(listing.files.empty());
    EXPECT_TRUE(listing.folders.empty());
}

TEST_F(FolderListingTest, AFolderThatIsNotThereIsPathNotFound) {
    writeFile(path("a.jpg"), "x");
    // A missing folder, a file in a folder's place and an empty name must all give the same error.
    for (const FileName& where : {path("nothing"), path("a.jpg"), FileName()}) {
        const FolderListing listing = platform.listFolder(where);
        EXPECT_EQ(listing.error, ErrorNumber::PathNotFound) << where.toStdString();
        EXPECT_TRUE(listing.files.empty());
    }
}

// A volume that does not say its entries' kinds: what a listing asks about, and what it gives.
class UntypedListingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Entries now come without their kind, so a listing has to stat an entry to learn it.
        platform.noEntryTypes = true;
        // With what follows this makes ten entries: five files, two folders, two links and a pipe.
        // The counts in the tests rest on this set, so an entry added here changes them.
        for (const char* name : {"a.jpg", "B.JPG", "notes.txt", "c.png", "d.gif.txt"}) {
            writeFile(path(name), "x");
        }
        ASSERT_TRUE(makeFolder(path("sub")));
        ASSERT_TRUE(makeFolder(path("folder.jpg")));
        makeSymlink(path("a.jpg"), path("link.jpg"));
        makeSymlink(path("gone"), path("dangling.jpg"));
        test::makeFifo(path("pipe.jpg"));
    }
    FileName path(const char* name) const { return test::pathIn(folder, QString::fromUtf8(name)); }
    FileName root() const { return test::pathIn(folder); }
    // The count runs from the start of the test and is not reset between two listings.
    int statsOf(const char* name) const { return platform.calls(Operation::StatEntry, path(name)); }

    QTemporaryDir folder;
    RecordingPlatform platform;
};

TEST_F(UntypedListingTest, AFileListingStatsOnlyTheNamesItWants) {
    // Lower-cased before comparing, so B.JPG passes too. The filter sees just the name, so it also
    // passes folder.jpg, pipe.jpg and the dangling link.
    const FileNameFilter jpegs = [](const FileName& name) {
        return name.bytes().toLower().endsWith(".jpg");
    };
    const FolderListing listing = platform.listFiles(root(), jpegs);

    EXPECT_EQ(listing.error, ErrorNumber::Success);
    EXPECT_EQ(sorted(listing.files), names({"a.jpg", "B.JPG", "link.jpg"}));
    // folder.jpg passed the filter and was asked about, but a file listing does not hand back the
    // folders it meets.
    EXPECT_TRUE(listing.folders.empty());
    // Six names could be pictures, and each is asked about once; the rest never.
    EXPECT_EQ(platform.calls(Operation::StatEntry), 6);
    for (const char* name :
         {"a.jpg", "B.JPG", "link.jpg", "dangling.jpg", "pipe.jpg", "folder.jpg"}) {
        EXPECT_EQ(statsOf(name), 1) << name;
    }
}

TEST_F(UntypedListingTest, AFullListingGivesWhatAVolumeWithKindsGives) {
    const FolderListing untyped = platform.listFolder(root());
    EXPECT_EQ(platform.calls(Operation::StatEntry), 10);  // every entry, folders needed too
    // The same folder again, now with kinds given, so the two results can be compared entry for
    // entry.
    platform.noEntryTypes = false;
    const FolderListing typed = platform.listFolder(root());

    EXPECT_EQ(untyped.error, ErrorNumber::Success);
    EXPECT_EQ(sorted(untyped.files),
              names({"a.jpg", "B.JPG", "notes.txt", "c.png", "d.gif.txt", "link.jpg"}));
    EXPECT_EQ(sorted(untyped.folders), names({"sub", "folder.jpg"}));
    EXPECT_EQ(sorted(typed.files), sorted(untyped.files));
    EXPECT_EQ(sorted(typed.folders), sorted(untyped.folders));
    // Where the kinds are told, only the links are followed.
    EXPECT_EQ(platform.calls(Operation::StatEntry), 12);
    // Once in each listing: the ten calls of the first and two for the links in the second make
    // the twelve above.
    EXPECT_EQ(statsOf("link.jpg"), 2);
    EXPECT_EQ(statsOf("dangling.jpg"), 2);
}

// The filter has to run before the stat; asked the other way round, all ten entries would be
// counted here.
TEST_F(UntypedListingTest, AFileListingWantingNothingStatsNothing) {
    const FolderListing listing = platform.listFiles(root(), [](const FileName&) { return false; });
    EXPECT_EQ(listing.error, ErrorNumber::Success);
    EXPECT_TRUE(listing.files.empty());
    EXPECT_TRUE(listing.folders.empty());
    EXPECT_EQ(platform.calls(Operation::StatEntry), 0);
}

// The files a filter wants with every name beside them, from one reading: the names as
// namesIn gives them, and the files as listFiles gives them, on either kind of volume.
TEST_F(UntypedListingTest, FilesWithTheNamesGiveBothListingsInOneReading) {
    writeFile(path(".hidden.jpg"), "x");
    const FileNameFilter jpegs = [](const FileName& name) {
        return name.bytes().toLower().endsWith(".jpg");
    };
    for (const bool kinds : {false, true}) {
        SCOPED_TRACE(kinds ? "kinds told" : "no kinds");
        platform.noEntryTypes = !kinds;
        const FolderListing files = platform.listFiles(root(), jpegs);
        const FolderNames every = platform.namesIn(root());
        const int readingsBefore =
            platform.calls(Operation::ListFolder) + platform.calls(Operation::NamesIn);
        std::vector<FileName> names{FileName::fromText("left from before")};

        const FolderListing both = platform.listFilesAndNames(root(), jpegs, names);

        EXPECT_EQ(both.error, ErrorNumber::Success);
        EXPECT_EQ(sorted(both.files), sorted(files.files));
        EXPECT_TRUE(both.folders.empty());
        EXPECT_EQ(sorted(names), sorted(every.names));
        EXPECT_EQ(platform.calls(Operation::ListFolder) + platform.calls(Operation::NamesIn),
                  readingsBefore + 1);
    }
    std::vector<FileName> names{FileName::fromText("left from before")};
    const FolderListing missing = platform.listFilesAndNames(path("nothing"), jpegs, names);
    EXPECT_EQ(missing.error, ErrorNumber::PathNotFound);
    EXPECT_TRUE(names.empty());
}

TEST(VolumesTest, RealFileSystemsSortedWithTheRootFirst) {
    RealPlatform platform;
    // Must stay alive until the volumes are read. If it could not be mounted, only the last check
    // is left out.
    test::SmallVolume volume;

    const std::vector<Volume> volumes = platform.mountedVolumes();

    // An assertion, because front() on an empty vector is undefined.
    ASSERT_FALSE(volumes.empty());
    EXPECT_TRUE(volumes.front().root.isRoot()) << volumes.front().root.toStdString();
    // Sorting by root also puts "/" first, as it is a prefix of every other absolute path.
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end(),
                               [](const Volume& a, const Volume& b) { return a.root < b.root; }));
    for (const Volume& v : volumes) {
        // startsWith() takes whole parts: "/proc" and what lies below it, not "/process".
        EXPECT_FALSE(v.root.startsWith(bytes("/proc")) || v.root.startsWith(bytes("/sys")) ||
                     v.root == bytes("/dev/pts") || v.root == bytes("/dev/mqueue"))
            << v.root.toStdString();
    }
    if (volume.isMounted()) {
        EXPECT_TRUE(std::any_of(volumes.begin(), volumes.end(),
                                [&](const Volume& v) { return v.root == volume.root(); }));
    }
}

}  // namespace
}  // namespace zubrik
