// SPDX-License-Identifier: MIT
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "sorting/transfer.h"
#include "sorting/undo_history.h"
#include "tests/support/param_names.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::readFile;
using test::writeFile;

// A folder's files by name and what they hold; our hidden files are not the user's.
using Files = std::map<QString, QByteArray>;

QByteArray sourceBytes(const QString& name) { return "picture " + name.toUtf8(); }
QByteArray takenBytes(const QString& name) { return "taken " + name.toUtf8(); }

Files filesIn(const FileName& folder) {
    Files files;
    const QDir dir(folder.shown());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        files[name] = readFile(test::pathIn(folder, name));
    }
    return files;
}

struct GroupCase {
    const char* what = "";
    QStringList inSource{};  // the picture IMG_0001.JPG is always there
    QStringList takenInSlot{};
    QStringList sameInSlot{};  // in the slot with the bytes of the source's file of that name
    bool move = false;
    bool overwrite = false;
    bool companions = true;
    NumberPlace place = NumberPlace::InName;
    bool skipSameContent = false;
    // The copy (or move) to this name in the slot fails with DiskFull.
    QString failingTarget{};
    // The trash cannot keep the file of this name in the slot; the cue said the picture's old
    // file cannot be kept.
    QString notKept{};
    bool lossTold = false;
    // Expected:
    TransferResult result = TransferResult::Done;
    ErrorNumber error = ErrorNumber::Success;
    QString finalName{};
    // What the slot holds afterwards: each name with the source file it came from, or empty
    // for a file taken there before and left as it was.
    std::map<QString, QString> slot{};
    QStringList companionsSent{};
    QStringList replaced{};  // those of the slot's files that replaced one (in the trash)
};

std::ostream& operator<<(std::ostream& out, const GroupCase& c) { return out << c.what; }

const QStringList kShoot = {"IMG_0001.CR2", "IMG_0001.xmp", "IMG_0001.JPG.xmp", "IMG_0002.CR2"};

// A source folder and a slot's folder, and the transfer of IMG_0001.JPG between them.
template <typename Case>
class CompanionFixture : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        source = test::pathIn(root, QStringLiteral("source"));
        slot = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(source));
        ASSERT_TRUE(test::makeFolder(slot));
    }

    TransferRequest request(bool move, bool overwrite, bool companions = true) const {
        TransferRequest asked;
        asked.sourceFolder = source;
        asked.name = FileName::fromText(QStringLiteral("IMG_0001.JPG"));
        asked.move = move;
        asked.overwrite = overwrite;
        asked.companions = companions;
        asked.numbering = NumberingLimits{4, 9990, "."};
        return asked;
    }

    void failTarget(const QString& name) {
        const FileName failing = test::pathIn(slot, name);
        platform.beforeOperation = [this, failing](Operation operation, const FileName& path) {
            if (operation != Operation::CopyFile && operation != Operation::MoveFile) return;
            platform.clearFailures();
            if (path == failing) platform.failWith(operation, ErrorNumber::DiskFull);
        };
    }

    QTemporaryDir root;
    FileName source;
    FileName slot;
    RecordingPlatform platform;
};

class CompanionTransferTest : public CompanionFixture<GroupCase> {};

TEST_P(CompanionTransferTest, AllOfTheGroupArrivesOrNone) {
    const GroupCase& c = GetParam();
    QStringList inSource = c.inSource;
    inSource.prepend(QStringLiteral("IMG_0001.JPG"));
    for (const QString& name : inSource) writeFile(test::pathIn(source, name), sourceBytes(name));
    for (const QString& name : c.takenInSlot) writeFile(test::pathIn(slot, name), takenBytes(name));
    for (const QString& name : c.sameInSlot) writeFile(test::pathIn(slot, name), sourceBytes(name));
    const Files sourceBefore = filesIn(source);
    if (!c.failingTarget.isEmpty()) failTarget(c.failingTarget);

    if (!c.notKept.isEmpty()) {
        const FileName refused = test::pathIn(slot, c.notKept);
        platform.beforeOperation = [this, refused](Operation operation, const FileName& path) {
            if (operation != Operation::KeepInTrash) return;
            platform.clearFailures();
            if (path == refused) platform.failWith(operation, ErrorNumber::DiskFull);
        };
    }
    TransferRequest asked = request(c.move, c.overwrite, c.companions);
    asked.oldFileLossTold = c.lossTold;
    asked.numbering.place = c.place;
    asked.skipSameContent = c.skipSameContent;
    const TransferOutcome outcome = transferFile(platform, slot, asked);

    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.error, c.error);
    if (!c.finalName.isEmpty()) {
        EXPECT_EQ(outcome.finalPath, test::pathIn(slot, c.finalName));
    }
    Files expected;
    for (const auto& [name, from] : c.slot) {
        expected[name] = from.isEmpty() ? takenBytes(name) : sourceBytes(from);
    }
    for (const QString& name : c.sameInSlot) expected[name] = sourceBytes(name);
    for (const QString& name : c.sameInSlot) expected[name] = sourceBytes(name);
    EXPECT_EQ(filesIn(slot), expected);
    // A move takes its sources only once every file arrived; otherwise all stay.
    Files sourceAfter = sourceBefore;
    if (c.move && c.result == TransferResult::Done) {
        for (const auto& [name, from] : c.slot) {
            if (!from.isEmpty()) sourceAfter.erase(from);
        }
    }
    EXPECT_EQ(filesIn(source), sourceAfter);

    QStringList sent;
    QStringList replaced;
    for (const CompanionOutcome& companion : outcome.companions) {
        sent << companion.finalPath.lastPart().shown();
        EXPECT_TRUE(companion.created.exists);
        EXPECT_EQ(companion.moved, c.move);
        if (companion.replaced) {
            replaced << companion.finalPath.lastPart().shown();
            EXPECT_TRUE(companion.trashed.isSet());
        }
    }
    if (outcome.replaced) replaced.prepend(outcome.finalPath.lastPart().shown());
    // In the order the folder lists them.
    sent.sort();
    QStringList expectedSent = c.companionsSent;
    expectedSent.sort();
    EXPECT_EQ(sent, expectedSent);
    EXPECT_EQ(replaced, c.replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, CompanionTransferTest,
    ::testing::Values(
        GroupCase{.what = "copy",
                  .inSource = kShoot,
                  .finalName = "IMG_0001.JPG",
                  .slot = {{"IMG_0001.JPG", "IMG_0001.JPG"},
                           {"IMG_0001.CR2", "IMG_0001.CR2"},
                           {"IMG_0001.xmp", "IMG_0001.xmp"},
                           {"IMG_0001.JPG.xmp", "IMG_0001.JPG.xmp"}},
                  .companionsSent = {"IMG_0001.CR2", "IMG_0001.JPG.xmp", "IMG_0001.xmp"}},
        GroupCase{.what = "copy with the option off: the picture alone",
                  .inSource = kShoot,
                  .companions = false,
                  .finalName = "IMG_0001.JPG",
                  .slot = {{"IMG_0001.JPG", "IMG_0001.JPG"}}},
        GroupCase{.what = "copy of a picture without companions",
                  .inSource = {"IMG_0002.CR2", "IMG_0001.GIF"},
                  .finalName = "IMG_0001.JPG",
                  .slot = {{"IMG_0001.JPG", "IMG_0001.JPG"}}},
        GroupCase{.what = "numbered copy",
                  .inSource = {"IMG_0001.CR2", "IMG_0001.xmp", "IMG_0001.JPG.xmp"},
                  .takenInSlot = {"IMG_0001.JPG"},
                  .finalName = "IMG_0002.JPG",
                  .slot = {{"IMG_0001.JPG", ""},
                           {"IMG_0002.JPG", "IMG_0001.JPG"},
                           {"IMG_0002.CR2", "IMG_0001.CR2"},
                           {"IMG_0002.xmp", "IMG_0001.xmp"},
                           {"IMG_0002.JPG.xmp", "IMG_0001.JPG.xmp"}},
                  .companionsSent = {"IMG_0002.CR2", "IMG_0002.JPG.xmp", "IMG_0002.xmp"}},
        GroupCase{.what = "numbered copy: the picture's name is free, its RAW's is not",
                  .inSource = {"IMG_0001.CR2"},
                  .takenInSlot = {"IMG_0001.CR2"},
                  .finalName = "IMG_0002.JPG",
                  .slot = {{"IMG_0001.CR2", ""},
                           {"IMG_0002.JPG", "IMG_0001.JPG"},
                           {"IMG_0002.CR2", "IMG_0001.CR2"}},
                  .companionsSent = {"IMG_0002.CR2"}},
        GroupCase{.what = "numbered copy: the number is free for every one of them",
                  .inSource = {"IMG_0001.CR2", "IMG_0001.xmp"},
                  .takenInSlot = {"IMG_0001.JPG", "IMG_0002.xmp", "IMG_0003.CR2"},
                  .finalName = "IMG_0004.JPG",
                  .slot = {{"IMG_0001.JPG", ""},
                           {"IMG_0002.xmp", ""},
                           {"IMG_0003.CR2", ""},
                           {"IMG_0004.JPG", "IMG_0001.JPG"},
                           {"IMG_0004.CR2", "IMG_0001.CR2"},
                           {"IMG_0004.xmp", "IMG_0001.xmp"}},
                  .companionsSent = {"IMG_0004.CR2", "IMG_0004.xmp"}},
        GroupCase{.what = "numbered copy with the number after the name",
                  .inSource = {"IMG_0001.CR2", "IMG_0001.JPG.xmp"},
                  .takenInSlot = {"IMG_0001.CR2", "IMG_0001-1.JPG.xmp"},
                  .place = NumberPlace::AfterName,
                  .finalName = "IMG_0001-2.JPG",
                  .slot = {{"IMG_0001.CR2", ""},
                           {"IMG_0001-1.JPG.xmp", ""},
                           {"IMG_0001-2.JPG", "IMG_0001.JPG"},
                           {"IMG_0001-2.CR2", "IMG_0001.CR2"},
                           {"IMG_0001-2.JPG.xmp", "IMG_0001.JPG.xmp"}},
                  .companionsSent = {"IMG_0001-2.CR2", "IMG_0001-2.JPG.xmp"}},
        GroupCase{.what = "the picture's very bytes there: nothing of the group is sent",
                  .inSource = {"IMG_0001.CR2"},
                  .sameInSlot = {"IMG_0001.JPG"},
                  .move = true,
                  .skipSameContent = true,
                  .result = TransferResult::SameContent,
                  .finalName = "IMG_0001.JPG"},
        GroupCase{.what = "move",
                  .inSource = kShoot,
                  .move = true,
                  .finalName = "IMG_0001.JPG",
                  .slot = {{"IMG_0001.JPG", "IMG_0001.JPG"},
                           {"IMG_0001.CR2", "IMG_0001.CR2"},
                           {"IMG_0001.xmp", "IMG_0001.xmp"},
                           {"IMG_0001.JPG.xmp", "IMG_0001.JPG.xmp"}},
                  .companionsSent = {"IMG_0001.CR2", "IMG_0001.JPG.xmp", "IMG_0001.xmp"}},
        GroupCase{.what = "numbered move",
                  .inSource = {"IMG_0001.CR2", "IMG_0001.JPG.xmp"},
                  .takenInSlot = {"IMG_0001.JPG.xmp"},
                  .move = true,
                  .finalName = "IMG_0002.JPG",
                  .slot = {{"IMG_0001.JPG.xmp", ""},
                           {"IMG_0002.JPG", "IMG_0001.JPG"},
                           {"IMG_0002.CR2", "IMG_0001.CR2"},
                           {"IMG_0002.JPG.xmp", "IMG_0001.JPG.xmp"}},
                  .companionsSent = {"IMG_0002.CR2", "IMG_0002.JPG.xmp"}},
        GroupCase{.what = "overwrite: each file there replaced, into the trash",
                  .inSource = {"IMG_0001.CR2", "IMG_0001.xmp"},
                  .takenInSlot = {"IMG_0001.JPG", "IMG_0001.CR2"},
                  .overwrite = true,
                  .finalName = "IMG_0001.JPG",
                  .slot = {{"IMG_0001.JPG", "IMG_0001.JPG"},
                           {"IMG_0001.CR2", "IMG_0001.CR2"},
                           {"IMG_0001.xmp", "IMG_0001.xmp"}},
                  .companionsSent = {"IMG_0001.CR2", "IMG_0001.xmp"},
                  .replaced = {"IMG_0001.JPG", "IMG_0001.CR2"}},
        GroupCase{.what = "overwrite move: a companion's name alone taken",
                  .inSource = {"IMG_0001.CR2"},
                  .takenInSlot = {"IMG_0001.CR2"},
                  .move = true,
                  .overwrite = true,
                  .finalName = "IMG_0001.JPG",
                  .slot = {{"IMG_0001.JPG", "IMG_0001.JPG"}, {"IMG_0001.CR2", "IMG_0001.CR2"}},
                  .companionsSent = {"IMG_0001.CR2"},
                  .replaced = {"IMG_0001.CR2"}},
        GroupCase{
            .what = "overwrite told of the picture's old file only: a companion's must be kept",
            .inSource = {"IMG_0001.CR2"},
            .takenInSlot = {"IMG_0001.JPG", "IMG_0001.CR2"},
            .overwrite = true,
            .notKept = "IMG_0001.CR2",
            .lossTold = true,
            .result = TransferResult::Failed,
            .error = ErrorNumber::OldFileNotKept,
            .slot = {{"IMG_0001.JPG", ""}, {"IMG_0001.CR2", ""}}},
        GroupCase{.what = "overwrite told of the picture's old file: it alone goes unkept",
                  .inSource = {"IMG_0001.CR2"},
                  .takenInSlot = {"IMG_0001.JPG", "IMG_0001.CR2"},
                  .overwrite = true,
                  .notKept = "IMG_0001.JPG",
                  .lossTold = true,
                  .finalName = "IMG_0001.JPG",
                  .slot = {{"IMG_0001.JPG", "IMG_0001.JPG"}, {"IMG_0001.CR2", "IMG_0001.CR2"}},
                  .companionsSent = {"IMG_0001.CR2"},
                  .replaced = {"IMG_0001.JPG", "IMG_0001.CR2"}},
        GroupCase{.what = "a companion that cannot be copied: nothing arrives",
                  .inSource = kShoot,
                  .failingTarget = "IMG_0001.xmp",
                  .result = TransferResult::Failed,
                  .error = ErrorNumber::DiskFull},
        GroupCase{.what = "a companion that cannot be moved: nothing arrives, nothing goes",
                  .inSource = kShoot,
                  .move = true,
                  .failingTarget = "IMG_0001.xmp",
                  .result = TransferResult::Failed,
                  .error = ErrorNumber::DiskFull},
        GroupCase{.what = "a numbered companion that cannot be moved",
                  .inSource = {"IMG_0001.CR2", "IMG_0001.xmp"},
                  .takenInSlot = {"IMG_0001.JPG"},
                  .move = true,
                  .failingTarget = "IMG_0002.xmp",
                  .result = TransferResult::Failed,
                  .error = ErrorNumber::DiskFull,
                  .slot = {{"IMG_0001.JPG", ""}}},
        GroupCase{.what = "a companion that cannot be copied over: the replaced come back",
                  .inSource = {"IMG_0001.CR2", "IMG_0001.xmp"},
                  .takenInSlot = {"IMG_0001.JPG", "IMG_0001.CR2", "IMG_0001.xmp"},
                  .overwrite = true,
                  .failingTarget = "IMG_0001.xmp",
                  .result = TransferResult::Failed,
                  .error = ErrorNumber::DiskFull,
                  .slot = {{"IMG_0001.JPG", ""}, {"IMG_0001.CR2", ""}, {"IMG_0001.xmp", ""}}},
        GroupCase{.what = "the picture that cannot be moved: its companions stay",
                  .inSource = kShoot,
                  .move = true,
                  .failingTarget = "IMG_0001.JPG",
                  .result = TransferResult::Failed,
                  .error = ErrorNumber::DiskFull}),
    [](const ::testing::TestParamInfo<GroupCase>& row) { return test::paramName(row.param.what); });

struct UndoGroupCase {
    const char* what = "";
    QStringList takenInSlot{};
    bool move = false;
    bool overwrite = false;
    // A companion that went is written over before the undo.
    QString changedMeanwhile{};
    UndoResult result = UndoResult::Undone;
};

std::ostream& operator<<(std::ostream& out, const UndoGroupCase& c) { return out << c.what; }

class CompanionUndoTest : public CompanionFixture<UndoGroupCase> {};

// Ctrl+Z takes back the picture and all that went with it, or, when any of them cannot go
// back, none of them.
TEST_P(CompanionUndoTest, TakesBackTheWholeGroupInOneUndo) {
    const UndoGroupCase& c = GetParam();
    QStringList inSource = kShoot;
    inSource.prepend(QStringLiteral("IMG_0001.JPG"));
    for (const QString& name : inSource) writeFile(test::pathIn(source, name), sourceBytes(name));
    for (const QString& name : c.takenInSlot) writeFile(test::pathIn(slot, name), takenBytes(name));
    const Files sourceBefore = filesIn(source);
    const Files slotBefore = filesIn(slot);

    const TransferRequest transfer = request(c.move, c.overwrite);
    const TransferOutcome outcome = transferFile(platform, slot, transfer);
    ASSERT_EQ(outcome.result, TransferResult::Done);
    ASSERT_EQ(outcome.companions.size(), 3U);
    if (!c.changedMeanwhile.isEmpty()) {
        writeFile(test::pathIn(slot, c.changedMeanwhile), "edited by someone, at another size");
    }
    const Files slotAfterTransfer = filesIn(slot);
    const Files sourceAfterTransfer = filesIn(source);

    UndoHistory history;
    history.record(transfer, outcome);
    const UndoOutcome undone = history.undoLast(platform);

    EXPECT_EQ(undone.result, c.result);
    EXPECT_EQ(undone.companionsLeft, 0);
    if (c.result == UndoResult::Undone) {
        EXPECT_EQ(filesIn(slot), slotBefore);
        EXPECT_EQ(filesIn(source), sourceBefore);
    } else {
        EXPECT_EQ(filesIn(slot), slotAfterTransfer);
        EXPECT_EQ(filesIn(source), sourceAfterTransfer);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Undo, CompanionUndoTest,
    ::testing::Values(UndoGroupCase{.what = "copy"},
                      UndoGroupCase{.what = "numbered copy", .takenInSlot = {"IMG_0001.CR2"}},
                      UndoGroupCase{.what = "move", .move = true},
                      UndoGroupCase{
                          .what = "numbered move", .takenInSlot = {"IMG_0001.JPG"}, .move = true},
                      UndoGroupCase{.what = "overwrite",
                                    .takenInSlot = {"IMG_0001.JPG", "IMG_0001.CR2", "IMG_0001.xmp"},
                                    .overwrite = true},
                      UndoGroupCase{.what = "overwrite move",
                                    .takenInSlot = {"IMG_0001.CR2"},
                                    .move = true,
                                    .overwrite = true},
                      UndoGroupCase{.what = "a companion changed since: nothing goes back",
                                    .changedMeanwhile = "IMG_0001.xmp",
                                    .result = UndoResult::FileChanged},
                      UndoGroupCase{.what = "a moved companion changed since: nothing goes back",
                                    .move = true,
                                    .changedMeanwhile = "IMG_0001.CR2",
                                    .result = UndoResult::FileChanged}),
    [](const ::testing::TestParamInfo<UndoGroupCase>& row) {
        return test::paramName(row.param.what);
    });

}  // namespace
}  // namespace zubrik
