// Folder listing and the volume list, on real folders.
#include <QDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>

#include "tests/support/platform_test.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::makeSymlink;
using test::writeFile;

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

using FolderListingTest = test::PlatformTest;

TEST_F(FolderListingTest, ListsVisibleFilesAndFoldersOnly) {
    writeFile(at("a.jpg"), "x");
    writeFile(at("B.GIF"), "x");
    writeFile(at("日本語.bmp"), "x");
    writeFile(at(".hidden.jpg"), "x");
    test::makeFifo(at("pipe.jpg"));
    makeSymlink(at("a.jpg"), at("link.jpg"));
    makeSymlink(at("gone.jpg"), at("dangling.jpg"));
    makeSymlink(at("sub"), at("linked folder"));
    QDir dir(folder.path());
    ASSERT_TRUE(dir.mkdir("sub"));
    ASSERT_TRUE(dir.mkdir(".hidden folder"));
    writeFile(at("sub/inside.jpg"), "x");

    const FolderListing listing = platform.listFolder(folder.path());

    EXPECT_EQ(listing.error, ErrorNumber::Success);
    EXPECT_EQ(sorted(listing.files), sorted({"a.jpg", "B.GIF", "日本語.bmp", "link.jpg"}));
    EXPECT_EQ(sorted(listing.folders), sorted({"sub", "linked folder"}));
}

TEST_F(FolderListingTest, LeavesOutASocket) {
    const QByteArray path = QFile::encodeName(at("socket.jpg"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) GTEST_SKIP();
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const FolderListing listing = platform.listFolder(folder.path());
    close(fd);

    EXPECT_EQ(listing.error, ErrorNumber::Success);
    EXPECT_TRUE(listing.files.isEmpty());
}

TEST_F(FolderListingTest, AnEmptyFolderListsNothing) {
    const FolderListing listing = platform.listFolder(folder.path());
    EXPECT_EQ(listing.error, ErrorNumber::Success);
    EXPECT_TRUE(listing.files.isEmpty());
    EXPECT_TRUE(listing.folders.isEmpty());
}

TEST_F(FolderListingTest, AFolderThatIsNotThereIsPathNotFound) {
    writeFile(at("a.jpg"), "x");
    for (const QString& path : {at("nothing"), at("a.jpg"), QString()}) {
        const FolderListing listing = platform.listFolder(path);
        EXPECT_EQ(listing.error, ErrorNumber::PathNotFound) << path.toStdString();
        EXPECT_TRUE(listing.files.isEmpty());
    }
}

TEST(VolumesTest, RealFileSystemsSortedWithTheRootFirst) {
    RealPlatform platform;
    test::SmallVolume volume;

    const std::vector<Volume> volumes = platform.mountedVolumes();

    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().root, "/");
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end(),
                               [](const Volume& a, const Volume& b) { return a.root < b.root; }));
    for (const Volume& v : volumes) {
        EXPECT_FALSE(v.root == "/proc" || v.root == "/sys" || v.root.startsWith("/proc/") ||
                     v.root.startsWith("/sys/") || v.root == "/dev/pts" || v.root == "/dev/mqueue")
            << v.root.toStdString();
    }
    if (volume.isMounted()) {
        EXPECT_TRUE(std::any_of(volumes.begin(), volumes.end(),
                                [&](const Volume& v) { return v.root == volume.path(); }));
    }
}

}  // namespace
}  // namespace zubrik
