// SPDX-License-Identifier: MIT
// Names as bytes: listed names and mount points reach the very file or volume they were
// listed from.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/file_name.h"
#include "tests/support/real_platform.h"

namespace zubrik {
namespace {

// Failures show bytes in hex: printed as text, a byte that is not UTF-8 would not show.
std::string hexBytes(const QByteArray& bytes) { return bytes.toHex(' ').toStdString(); }

const QByteArray kShiftJis("\x8e\xca\x90\x5e.jpg");
const QByteArray kLatin1("caf\xe9.jpg");
const QByteArray kReplacementChar("caf\xef\xbf\xbd.jpg");

// The names are made and read here with system calls, not through the functions under test.
class ListedNamesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QByteArray at(const QByteArray& name) const {
        return QFile::encodeName(folder.path()) + '/' + name;
    }
    void create(const QByteArray& name, const QByteArray& content) {
        const int fd = open(at(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        ASSERT_EQ(write(fd, content.constData(), content.size()), content.size());
        ASSERT_EQ(close(fd), 0);
    }
    QByteArray contentOf(const QByteArray& name) const {
        const int fd = open(at(name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return "(missing)";
        QByteArray content(4096, '\0');
        const ssize_t got = read(fd, content.data(), content.size());
        close(fd);
        content.resize(got < 0 ? 0 : got);
        return content;
    }
    std::set<QByteArray> onDisk() const {
        std::set<QByteArray> names;
        DIR* dir = opendir(QFile::encodeName(folder.path()).constData());
        for (const dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
            if (entry->d_name[0] != '.') names.insert(QByteArray(entry->d_name));
        }
        closedir(dir);
        return names;
    }

    QTemporaryDir folder;
    RealPlatform platform;
};

TEST_F(ListedNamesTest, EachListedNameReachesItsOwnFile) {
    const std::vector<QByteArray> names{kShiftJis, kLatin1, kReplacementChar, "plain.jpg"};
    for (const QByteArray& name : names) create(name, "content of " + name);
    const FileName root = FileName::fromText(folder.path());
    const auto in = [&](const QByteArray& name) { return root.joined(FileName::fromBytes(name)); };

    const FolderListing listing = platform.listFolder(root);
    ASSERT_EQ(listing.error, ErrorNumber::Success);
    ASSERT_EQ(listing.files.size(), names.size());
    std::set<QByteArray> reached;
    for (const FileName& name : listing.files) {
        EXPECT_TRUE(platform.exists(root.joined(name))) << hexBytes(name.bytes());
        reached.insert(name.bytes());
    }
    EXPECT_EQ(reached, std::set<QByteArray>(names.begin(), names.end()));

    // A copy and a move land under the listed bytes, and take the one file they name.
    EXPECT_EQ(platform.copyFile(in(kLatin1), in("copy-\xe9"), ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    EXPECT_EQ(platform.moveFile(in(kReplacementChar), in("moved-\xef\xbf\xbd"),
                                ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    const std::set<QByteArray> expected{kShiftJis, kLatin1, "plain.jpg", "copy-\xe9",
                                        "moved-\xef\xbf\xbd"};
    EXPECT_EQ(onDisk(), expected);
    EXPECT_EQ(contentOf("copy-\xe9"), "content of " + kLatin1);
    EXPECT_EQ(contentOf(kLatin1), "content of " + kLatin1);
    EXPECT_EQ(contentOf("moved-\xef\xbf\xbd"), "content of " + kReplacementChar);
}

// A card mounted under its Shift-JIS label (カード): offered by its bytes, and only once.
TEST(VolumesTest, AVolumeMountedAtANameThatIsNotUtf8IsOfferedByItsBytes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray mountPoint = QFile::encodeName(folder.path()) + "/\x83\x4a\x81\x5b\x83\x68";
    ASSERT_EQ(mkdir(mountPoint.constData(), 0755), 0);
    if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0) {
        rmdir(mountPoint.constData());
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    RealPlatform platform;
    const std::vector<Volume> volumes = platform.mountedVolumes();
    umount2(mountPoint.constData(), MNT_DETACH);
    rmdir(mountPoint.constData());  // QTemporaryDir cannot remove a name that is not UTF-8

    EXPECT_EQ(std::count_if(volumes.begin(), volumes.end(),
                            [&](const Volume& v) { return v.root.bytes() == mountPoint; }),
              1);
    // Nor under a name read as text, its bytes lost to replacement characters.
    EXPECT_TRUE(std::none_of(volumes.begin(), volumes.end(), [&](const Volume& v) {
        return v.root.startsWith(FileName::fromText(folder.path())) &&
               v.root.bytes().contains("\xef\xbf\xbd");
    }));
}

}  // namespace
}  // namespace zubrik
