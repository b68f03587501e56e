// SPDX-License-Identifier: MIT
// The slots' folders through a slot set file on disk and back.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sorting/slot_set_file.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

class SlotSetFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // A folder made in the test's root under the name's exact bytes.
    FileName folderNamed(const QByteArray& name) {
        FileName path = test::pathIn(root).joined(FileName::fromBytes(name));
        EXPECT_TRUE(test::makeFolder(path)) << name.toStdString();
        return path;
    }

    QTemporaryDir root;
    RecordingPlatform files;
};

TEST_F(SlotSetFileTest, FoldersWithOddNamesComeBackAsTheyWere) {
    SlotFolders saved;
    saved[0] = folderNamed("\x8E\xCA\x90^");  // Shift-JIS
    saved[1] = folderNamed("line\nbreak\ttab");
    // Slot 2 has no folder.
    saved[3] = folderNamed("50% off ");
    saved[4] = folderNamed("\xE5\x86\x99\xE7\x9C\x9F");  // 写真 in UTF-8
    const FileName file = test::pathIn(root, QStringLiteral("day.zubrik-slots"));
    ASSERT_EQ(writeSlotSetFile(files, file, saved), ErrorNumber::Success);

    const OpenedSlotSet opened = readSlotSetFile(files, file);
    ASSERT_TRUE(opened.whole());
    EXPECT_EQ(opened.folders, saved);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        EXPECT_EQ(opened.found[slot], slot == 2 ? SlotSetFolder::None : SlotSetFolder::Taken)
            << slot;
    }
    // The file holds one line per slot however the names go.
    EXPECT_EQ(test::readFile(file).count('\n'), 6);
}

TEST_F(SlotSetFileTest, EachFolderIsLookedAtAsTheFolderDialogWouldTakeIt) {
    SlotFolders saved;
    saved[0] = folderNamed("kept");
    saved[1] = test::pathIn(root, QStringLiteral("gone"));
    saved[2] = test::pathIn(root, QStringLiteral("a file"));
    test::writeFile(*saved[2], "x");
    saved[3] = FileName::fromText(QStringLiteral("relative/folder"));
    saved[4] = folderNamed("locked");
    const FileName file = test::pathIn(root, QStringLiteral("day.zubrik-slots"));
    ASSERT_EQ(writeSlotSetFile(files, file, saved), ErrorNumber::Success);

    // The last folder cannot be listed (as on a volume that refuses): staged, since root may
    // list any folder.
    files.beforeOperation = [&](Operation operation, const FileName& path) {
        if (operation != Operation::ListFolder) return;
        if (path == *saved[4]) {
            files.failWith(Operation::ListFolder, ErrorNumber::PermissionDenied);
        } else {
            files.clearFailures();
        }
    };
    const OpenedSlotSet opened = readSlotSetFile(files, file);
    files.clearFailures();
    ASSERT_TRUE(opened.whole());
    EXPECT_EQ(opened.found,
              (std::array{SlotSetFolder::Taken, SlotSetFolder::NotThere, SlotSetFolder::NotAFolder,
                          SlotSetFolder::NotAbsolute, SlotSetFolder::CannotOpen}));
    EXPECT_EQ(opened.folders, saved);
}

TEST_F(SlotSetFileTest, AFileThatCannotBeReadOrIsNoSlotSetNamesNoFolder) {
    struct Case {
        const char* what;
        QByteArray content;  // empty: no file at all
        ErrorNumber error;
        SlotSetFault fault;
        int line;
    };
    const std::vector<Case> cases{
        {"no file", {}, ErrorNumber::FileNotFound, SlotSetFault::None, 0},
        {"a picture", "\xFF\xD8\xFF\xE0", ErrorNumber::Success, SlotSetFault::NotASlotSet, 1},
        {"cut short", "zubrik-slots 1\n1 /a\n2 /b", ErrorNumber::Success,
         SlotSetFault::MissingSlots, 4},
        {"larger than any slot set", QByteArray(kSlotSetFileLimit + 1, 'x'),
         ErrorNumber::PathFileAccess, SlotSetFault::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileName file = test::pathIn(root, QString::fromUtf8(c.what));
        if (!c.content.isEmpty()) test::writeFile(file, c.content);
        const OpenedSlotSet opened = readSlotSetFile(files, file);
        EXPECT_FALSE(opened.whole());
        EXPECT_EQ(opened.error, c.error);
        EXPECT_EQ(opened.fault, c.fault);
        EXPECT_EQ(opened.faultLine, c.line);
        EXPECT_EQ(opened.folders, SlotFolders{});
    }
}

TEST_F(SlotSetFileTest, AFailedSaveLeavesTheFileThatWasThere) {
    const FileName file = test::pathIn(root, QStringLiteral("day.zubrik-slots"));
    SlotFolders first;
    first[0] = folderNamed("first");
    ASSERT_EQ(writeSlotSetFile(files, file, first), ErrorNumber::Success);
    const QByteArray before = test::readFile(file);
    files.failWith(Operation::WriteWholeFile, ErrorNumber::DiskFull);
    SlotFolders second;
    second[1] = folderNamed("second");
    EXPECT_EQ(writeSlotSetFile(files, file, second), ErrorNumber::DiskFull);
    EXPECT_EQ(test::readFile(file), before);
}

}  // namespace
}  // namespace zubrik
