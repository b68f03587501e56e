// SPDX-License-Identifier: MIT
// Copies and moves onto memory cards: FAT32 and exFAT through the FUSE drivers and the kernel's.
#include <QTemporaryDir>

#include <QThread>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "platform/files/never_replace.h"
#include "platform/posix_support.h"
#include "tests/support/real_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/volume_mounts.h"

namespace zubrik {
namespace {

using test::makeFolder;
using test::MountedVolume;
using test::readFile;
using test::VolumeKind;
using test::writeFile;

// Everything in a folder, hidden files too: a claim or temporary file left over shows.
std::vector<FileName> namesIn(const FileName& folder) {
    std::vector<FileName> names;
    // A folder that cannot be opened gives an empty list, the same result as a folder with nothing
    // in it.
    if (DIR* dir = opendir(folder.data())) {
        while (const dirent* entry = readdir(dir)) {
            // The name is copied out here because the next readdir call may reuse the storage that
            // entry points to.
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") names.push_back(FileName::fromBytes(name));
        }
        closedir(dir);
    }
    // readdir gives names in no fixed order; sorting lets the tests compare the result with a
    // literal list such as free.jpg, taken.jpg.
    std::sort(names.begin(), names.end());
    return names;
}

// The card's entries. libfuse renames a file removed while still open to .fuse_hidden*, and
// removes it once the kernel's asynchronous release arrives, a moment after the close: such a
// name is the driver's and transient, so it is waited for to go, not counted.
QStringList entries(const FileName& folder) {
    std::vector<FileName> names = namesIn(folder);
    const auto driverHidden = [](const FileName& name) {
        return name.bytes().startsWith(".fuse_hidden");
    };
    // Waits at most 5000 ms, in 500 steps of 10 ms, and does not sleep at all when no such name is
    // there. A name that outlasts the wait stays in the list, so the caller's comparison fails
    // instead of hanging.
    for (int waited = 0; waited < 5000 && std::any_of(names.begin(), names.end(), driverHidden);
         waited += 10) {
        QThread::msleep(10);
        names = namesIn(folder);
    }
    QStringList shown;
    for (const FileName& name : names) shown.append(name.shown());
    return shown;
}

// Each test body runs once for each volume kind, with a fresh local folder and a card mounted for
// that run alone.
class CardTransferTest : public testing::TestWithParam<VolumeKind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(local.isValid());
        card = std::make_unique<MountedVolume>(GetParam());
        // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies use
        // the card without checking that it is mounted.
        if (!card->isMounted()) GTEST_SKIP() << card->skipReason().toStdString();
    }

    FileName onCard(const QString& name) const { return card->file(name); }
    FileName onDisk(const QString& name) const { return test::pathIn(local, name); }

    QTemporaryDir local;
    // Null until SetUp fills it. onCard dereferences it, so it must not be called earlier.
    std::unique_ptr<MountedVolume> card;
    RealPlatform platform;
};

TEST_P(CardTransferTest, EveryKindOfTransferWorks) {
    // Each row is one transfer. sourceOnCard chooses between crossing file systems and staying
    // within one, and expected also decides what the checks after the call look for.
    const struct {
        const char* what;
        bool move;
        ReplaceMode mode;
        bool sourceOnCard;
        bool targetTaken;
        ErrorNumber expected;
    } cases[] = {
        {"copy to a free name", false, ReplaceMode::NeverReplace, false, false,
         ErrorNumber::Success},
        {"copy never onto a taken name", false, ReplaceMode::NeverReplace, false, true,
         ErrorNumber::FileAlreadyExists},
        {"copy over a taken name", false, ReplaceMode::Replace, false, true, ErrorNumber::Success},
        {"copy within the card", false, ReplaceMode::NeverReplace, true, false,
         ErrorNumber::Success},
        {"move onto the card", true, ReplaceMode::NeverReplace, false, false, ErrorNumber::Success},
        {"move never onto a taken name", true, ReplaceMode::NeverReplace, false, true,
         ErrorNumber::FileAlreadyExists},
        {"move over a taken name", true, ReplaceMode::Replace, false, true, ErrorNumber::Success},
        {"move within the card", true, ReplaceMode::NeverReplace, true, false,
         ErrorNumber::Success},
        {"move within the card never onto a taken name", true, ReplaceMode::NeverReplace, true,
         true, ErrorNumber::FileAlreadyExists},
        {"move within the card over a taken name", true, ReplaceMode::Replace, true, true,
         ErrorNumber::Success},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The number gives each row its own folders, so nothing left by one row can meet the next.
        // The fourth row, with its source on the card, uses case4-from and case4; the suffix keeps
        // the two apart on the same volume.
        const QString caseName = QStringLiteral("case%1").arg(++number);
        const FileName sourceFolder =
            c.sourceOnCard ? onCard(caseName + "-from") : onDisk(caseName);
        const FileName targetFolder = onCard(caseName);
        ASSERT_TRUE(makeFolder(sourceFolder));
        ASSERT_TRUE(makeFolder(targetFolder));
        const FileName from = sourceFolder.joined(FileName::fromText("photo.jpg"));
        const FileName to = targetFolder.joined(FileName::fromText("photo.jpg"));
        // Size and seed both change with the row: the first file has 307201 bytes, the second
        // 307202. Content that came from another row would therefore not match.
        const QByteArray content = test::someBytes(300 * 1024 + number, number);
        writeFile(from, content);
        if (c.targetTaken) writeFile(to, "old bytes");

        const ErrorNumber result =
            c.move ? platform.moveFile(from, to, c.mode) : platform.copyFile(from, to, c.mode);

        EXPECT_EQ(result, c.expected);
        const bool done = c.expected == ErrorNumber::Success;
        // Each row that expects a failure has a taken target, so "old bytes" is the right content
        // whenever the transfer was refused.
        EXPECT_EQ(readFile(to), done ? content : QByteArray("old bytes"));
        // The source may vanish after a successful move alone. A refused move gives !(false &&
        // true), so the picture must still be there, as it must after a copy.
        EXPECT_EQ(test::exists(from), !(done && c.move));
        if (test::exists(from)) {
            EXPECT_EQ(readFile(from), content);
        }
        // Listing both folders whole shows more than the two files: a temporary file left beside
        // either picture would be an extra entry.
        EXPECT_EQ(entries(targetFolder), QStringList{"photo.jpg"});
        EXPECT_EQ(entries(sourceFolder),
                  test::exists(from) ? QStringList{"photo.jpg"} : QStringList{});
    }
}

// The card finds "A.jpg" when asked for "a.jpg"; the file there is another picture all the
// same, which neither mode may replace.
TEST_P(CardTransferTest, ANameThatDiffersOnlyInLetterCaseIsAnotherPicture) {
    writeFile(onCard("A.jpg"), "the first picture");
    writeFile(onDisk("a.jpg"), "the second picture");
    // The rest makes sense only where the lookup ignores case, so a card that tells the names
    // apart stops the test here.
    ASSERT_TRUE(test::exists(onCard("a.jpg"))) << "this card tells letter case apart";

    // All four calls share one source file. That works because each refusal, the moves included,
    // has to leave it in place for the next call.
    for (const ReplaceMode mode : {ReplaceMode::Replace, ReplaceMode::NeverReplace}) {
        EXPECT_EQ(platform.copyFile(onDisk("a.jpg"), onCard("a.jpg"), mode),
                  ErrorNumber::FileAlreadyExists);
        EXPECT_EQ(platform.moveFile(onDisk("a.jpg"), onCard("a.jpg"), mode),
                  ErrorNumber::FileAlreadyExists);
    }
    EXPECT_EQ(readFile(onCard("A.jpg")), "the first picture");
    // The listing gives the name as stored, so a card entry renamed to a.jpg would show here even
    // with its content unchanged.
    EXPECT_EQ(entries(card->root()), QStringList{"A.jpg"});
    EXPECT_EQ(readFile(onDisk("a.jpg")), "the second picture");
}

TEST_P(CardTransferTest, ANameTheCardRefusesSaysSo) {
    // The local Linux file system accepts these characters, while FAT32 and exFAT forbid them in
    // names. The source can thus be created and only the target name is at fault.
    for (const char* name :
         {"a:b.jpg", "a?b.jpg", "a*b.jpg", "a\"b.jpg", "a<b.jpg", "a>b.jpg", "a|b.jpg"}) {
        SCOPED_TRACE(name);
        writeFile(onDisk(name), "picture");
        for (const ReplaceMode mode : {ReplaceMode::Replace, ReplaceMode::NeverReplace}) {
            EXPECT_EQ(platform.copyFile(onDisk(name), onCard(name), mode),
                      ErrorNumber::NameRefused);
            EXPECT_EQ(platform.moveFile(onDisk(name), onCard(name), mode),
                      ErrorNumber::NameRefused);
        }
        EXPECT_EQ(readFile(onDisk(name)), "picture");
        // A refused name must not leave the picture on the card under some altered name, nor a
        // temporary file.
        EXPECT_EQ(entries(card->root()), QStringList{});
    }
}

// A card holds no extended attributes and few permission bits: the picture arrives anyway,
// with its modification time where the card keeps times (fusefat keeps none).
TEST_P(CardTransferTest, MetadataTheCardCannotHoldIsLeftOut) {
    // The probe finds out whether this card keeps times: it sets one and reads it back. The value
    // is an even number of seconds, so FAT's two-second steps do not change it.
    writeFile(onCard("probe"), {});
    test::setModificationTime(onCard("probe"), {1400000000, 0});
    const bool keepsTimes = test::statOf(onCard("probe")).st_mtim.tv_sec == 1400000000;
    ASSERT_EQ(unlink(onCard("probe").data()), 0);
    const FileName from = onDisk("tagged.jpg");
    writeFile(from, "picture");
    // The length 3 covers "red" without its terminating zero. This comes before the chmod, because
    // setting a user attribute needs write permission, which mode 0400 takes away.
    ASSERT_EQ(setxattr(from.data(), "user.tag", "red", 3, 0), 0);
    ASSERT_EQ(chmod(from.data(), 0400), 0);
    // Set after the write, which would otherwise give the file the current time.
    test::setModificationTime(from, {1400000000, 0});

    // The copy has to come first, since the move that follows takes the source away.
    EXPECT_EQ(platform.copyFile(from, onCard("tagged.jpg"), ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    EXPECT_EQ(platform.moveFile(from, onCard("moved.jpg"), ReplaceMode::Replace),
              ErrorNumber::Success);
    // Within the card a move is a rename, which must not date the picture anew either.
    ASSERT_TRUE(makeFolder(onCard("sorted")));
    EXPECT_EQ(platform.moveFile(onCard("moved.jpg"), onCard("sorted/moved.jpg"),
                                ReplaceMode::NeverReplace),
              ErrorNumber::Success);

    // The first name arrived by copy; the second by a move onto the card and then a rename there.
    // Both must show the source's time if the probe kept its own.
    for (const char* name : {"tagged.jpg", "sorted/moved.jpg"}) {
        EXPECT_EQ(readFile(onCard(name)), "picture") << name;
        if (keepsTimes) {
            EXPECT_EQ(test::statOf(onCard(name)).st_mtim.tv_sec, 1400000000) << name;
        }
    }
    EXPECT_FALSE(test::exists(from));
}

// Where neither RENAME_NOREPLACE nor links exist the name is claimed first: a taken name
// stays as it was, and a rename that fails leaves no claim behind.
TEST_P(CardTransferTest, NeverReplacingRenameLeavesNoClaim) {
    const FileName from = onCard("coming.jpg");
    const FileName free = onCard("free.jpg");
    const FileName taken = onCard("taken.jpg");
    writeFile(from, "coming");
    writeFile(taken, "taken");

    // The function returns the error number itself, with 0 for success, so the result is compared
    // directly and errno is not read.
    EXPECT_EQ(posix::renameNoReplace(from.data(), taken.data()), EEXIST);
    EXPECT_EQ(readFile(taken), "taken");
    EXPECT_EQ(readFile(from), "coming");

    const FileName missing = onCard("missing.jpg");
    // With no source the rename must fail, whatever the error number. A claim left at the free
    // name would be seen on the next line and would also make the later rename answer EEXIST.
    EXPECT_NE(posix::renameNoReplace(missing.data(), free.data()), 0);
    EXPECT_FALSE(test::exists(free));

    EXPECT_EQ(posix::renameNoReplace(from.data(), free.data()), 0);
    EXPECT_EQ(readFile(free), "coming");
    EXPECT_EQ(entries(card->root()), (QStringList{"free.jpg", "taken.jpg"}));
}

// A folder held open by a rename's caller is where the claim, its journal and the file go,
// whatever its name is now: one renamed by another program keeps the file and nothing else.
TEST_P(CardTransferTest, ANameIsClaimedInTheFolderHeldWhereverItWent) {
    if (GetParam() == VolumeKind::Fat32Fuse) {
        GTEST_SKIP() << "fusefat loses the files of a folder renamed (seen with 1 of 1 file)";
    }
    ASSERT_TRUE(makeFolder(onCard("slot")));
    const posix::FileDescriptor held(
        open(onCard("slot").data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(held.isOpen());
    writeFile(onCard("slot/coming.jpg"), "coming");
    writeFile(onCard("slot/other.jpg"), "other");
    ASSERT_EQ(rename(onCard("slot").data(), onCard("moved").data()), 0);

    EXPECT_EQ(posix::renameNoReplaceAt(held.get(), "coming.jpg", held.get(), "free.jpg"), 0);
    EXPECT_EQ(posix::renameNoReplaceAt(held.get(), "other.jpg", held.get(), "free.jpg"), EEXIST);

    EXPECT_EQ(readFile(onCard("moved/free.jpg")), "coming");
    EXPECT_EQ(entries(onCard("moved")), (QStringList{"free.jpg", "other.jpg"}));
    EXPECT_FALSE(test::exists(onCard("slot")));
}

// The value-parameterised tests run through this list: a new volume kind is covered once it is
// added here.
INSTANTIATE_TEST_SUITE_P(Cards, CardTransferTest,
                         testing::Values(VolumeKind::Fat32Fuse, VolumeKind::ExfatFuse,
                                         VolumeKind::Fat32Kernel, VolumeKind::ExfatKernel),
                         [](const testing::TestParamInfo<VolumeKind>& row) {
                             // The returned text becomes part of the test's name, so it must be
                             // unique for each kind and hold only letters, digits and underscores.
                             return std::string(MountedVolume::kindName(row.param));
                         });

}  // namespace
}  // namespace zubrik
