// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <optional>

#include "platform/files/never_replace.h"
#include "sorting/destinations.h"
#include "sorting/transfer.h"
#include "tests/support/killed_run.h"
#include "tests/support/param_names.h"
#include "tests/support/recording_platform.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::readFile;
using test::someBytes;
using test::writeFile;

// One row of the table test: the fields up to failure set the scene, and the rest say what the
// outcome must hold. The defaults describe a plain copy into another folder that succeeds without
// a number, so a row names only what differs from that. Rows use designated initializers, which
// must follow the order of declaration, so moving a field breaks the rows that name it.
struct TransferCase {
    const char* what = "";
    QString name{};             // the picture in the source folder
    // Each is written with its own name as content, so the test can tell afterwards whether that
    // very file survived.
    QStringList takenInSlot{};  // names already in the slot's folder
    bool move = false;
    bool overwrite = false;
    // The picture then occupies its own name in the slot's folder, so a copy is numbered even with
    // takenInSlot empty.
    bool slotIsSource = false;  // the slot's folder is the source folder itself
    // Empty means that no failure is injected; failure is read only when an operation is set here.
    std::optional<Operation> failing{};
    ErrorNumber failure = ErrorNumber::Success;
    // Expected:
    TransferResult result = TransferResult::Done;
    ErrorNumber error = ErrorNumber::Success;
    // Also compared when no file was made: a row that fails or runs out of numbers expects the
    // picture's own name here, not an empty path.
    QString finalName{};
    // -1 stands for a transfer that took no number. Zero could not serve, since a.jpg is followed
    // by a0000.jpg.
    int number = -1;
    bool replaced = false;
    // Goes together with Done: write permission that could not be given is reported but does not
    // stop the transfer.
    bool attributesNotCleared = false;
};

// GoogleTest prints a parameter through this operator, so a failing row shows its description
// rather than its raw bytes.
std::ostream& operator<<(std::ostream& out, const TransferCase& c) { return out << c.what; }

// GoogleTest builds a new fixture for each row, so folders, injected failures and recorded
// messages never carry over from one row to the next.
class TransferUnitTest : public ::testing::TestWithParam<TransferCase> {
protected:
    // A fatal failure here keeps the test body from running, so the body can rely on both folders
    // being there.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        source = test::pathIn(root, QStringLiteral("source"));
        slotFolder = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(source));
        ASSERT_TRUE(test::makeFolder(slotFolder));
    }

    QTemporaryDir root;
    FileName source;
    FileName slotFolder;
    RecordingPlatform platform;
    Destinations destinations;
};

// Sets up the row's files, runs one transfer, then checks twice: first what the outcome claims,
// then what is on the disk. A wrong claim about a right result fails as surely as the reverse.
TEST_P(TransferUnitTest, PutsThePictureWhereTheOutcomeSays) {
    const TransferCase& c = GetParam();
    // The taken names and the expected final path are both built on this folder, so a row needs no
    // other change when the slot is the source folder.
    const FileName folder = c.slotIsSource ? source : slotFolder;
    const FileName sourcePath = test::pathIn(source, c.name);
    // 3000 bytes, far longer than the text in the taken files, so the content read at a name shows
    // which file is there.
    const QByteArray picture = someBytes(3000, 1);
    writeFile(sourcePath, picture);
    for (const QString& taken : c.takenInSlot) {
        writeFile(test::pathIn(folder, taken), "taken " + taken.toUtf8());
    }
    // The slot number has to match request.slot below. Requests in this file that leave the slot
    // out are served from folder 0.
    destinations.setFolder(2, folder);
    if (c.failing) platform.failWith(*c.failing, c.failure);

    TransferRequest request;
    request.sourceFolder = source;
    request.name = FileName::fromText(c.name);
    request.slot = 2;
    request.move = c.move;
    request.overwrite = c.overwrite;
    const TransferOutcome outcome = transferFile(platform, destinations, request);

    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.sourcePath.toStdString(), sourcePath.toStdString());
    EXPECT_EQ(outcome.finalPath.toStdString(), test::pathIn(folder, c.finalName).toStdString());
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.replaced, c.replaced);
    EXPECT_EQ(outcome.attributesNotCleared, c.attributesNotCleared);

    // In this table a file is made exactly when the result is Done; SameFile, NumbersRanOut and
    // Failed all leave madeFile() false.
    const bool arrived = c.result == TransferResult::Done;
    EXPECT_EQ(outcome.madeFile(), arrived);
    if (arrived) {
        EXPECT_EQ(readFile(outcome.finalPath), picture);
        // The identity in the outcome must be that of the file as it stands now, after its content
        // and attributes have been settled.
        EXPECT_EQ(outcome.created, platform.identify(outcome.finalPath));
        // Pins the identity to a real value: the comparison above would also pass if both sides
        // were equally blank.
        EXPECT_EQ(outcome.created.size, picture.size());
    }
    // The source goes only with a move that arrived; a file on the same name stays unless it
    // is the one replaced.
    EXPECT_EQ(test::exists(sourcePath), !(arrived && c.move) || c.slotIsSource);
    for (const QString& taken : c.takenInSlot) {
        // This name now holds the picture, which was checked above.
        if (c.replaced && taken == c.finalName) continue;
        if (c.slotIsSource && taken == c.name) continue;
        EXPECT_EQ(readFile(test::pathIn(folder, taken)), "taken " + taken.toUtf8())
            << taken.toStdString();
    }
    // Holds for the failing rows too: an error comes back in the outcome, not as a platform
    // message.
    EXPECT_TRUE(platform.messages.isEmpty());
}

// Ends in digits, so numbering counts on from them and keeps their width: IMG_0003.jpg is followed
// by IMG_0004.jpg. A name without digits gets four of them, as a.jpg becomes a0000.jpg.
const QString kImg = QStringLiteral("IMG_0003.jpg");

// Overwriting has three ends here: a taken name is replaced, a free name is simply filled with
// replaced left false, and the source itself gives SameFile with nothing made. The pic9990.jpg row
// expects NumbersRanOut although only that one name is taken, so numbering must give up there
// rather than try 9991.
INSTANTIATE_TEST_SUITE_P(
    Table, TransferUnitTest,
    ::testing::Values(
        TransferCase{.what = "a copy under its own name", .name = kImg, .finalName = kImg},
        TransferCase{.what = "a copy onto a taken name is numbered",
                     .name = kImg,
                     .takenInSlot = {kImg},
                     .finalName = QStringLiteral("IMG_0004.jpg"),
                     .number = 4},
        TransferCase{.what = "numbering skips every taken number",
                     .name = kImg,
                     .takenInSlot = {kImg, QStringLiteral("IMG_0004.jpg")},
                     .finalName = QStringLiteral("IMG_0005.jpg"),
                     .number = 5},
        TransferCase{
            .what = "a move under its own name", .name = kImg, .move = true, .finalName = kImg},
        TransferCase{.what = "a move onto a taken name is numbered",
                     .name = kImg,
                     .takenInSlot = {kImg},
                     .move = true,
                     .finalName = QStringLiteral("IMG_0004.jpg"),
                     .number = 4},
        TransferCase{.what = "an overwrite replaces the file there",
                     .name = kImg,
                     .takenInSlot = {kImg},
                     .overwrite = true,
                     .finalName = kImg,
                     .replaced = true},
        TransferCase{.what = "a moving overwrite replaces the file there",
                     .name = kImg,
                     .takenInSlot = {kImg},
                     .move = true,
                     .overwrite = true,
                     .finalName = kImg,
                     .replaced = true},
        TransferCase{.what = "an overwrite onto a free name replaces nothing",
                     .name = kImg,
                     .overwrite = true,
                     .finalName = kImg},
        TransferCase{.what = "the source folder as slot with overwrite is the same file",
                     .name = kImg,
                     .overwrite = true,
                     .slotIsSource = true,
                     .result = TransferResult::SameFile,
                     .finalName = kImg},
        TransferCase{.what = "the source folder as slot numbers a copy",
                     .name = kImg,
                     .slotIsSource = true,
                     .finalName = QStringLiteral("IMG_0004.jpg"),
                     .number = 4},
        TransferCase{.what = "no free number left touches nothing",
                     .name = QStringLiteral("pic9990.jpg"),
                     .takenInSlot = {QStringLiteral("pic9990.jpg")},
                     .result = TransferResult::NumbersRanOut,
                     .finalName = QStringLiteral("pic9990.jpg")},
        TransferCase{.what = "a failed copy says why and makes nothing",
                     .name = kImg,
                     .failing = Operation::CopyFile,
                     .failure = ErrorNumber::DiskFull,
                     .result = TransferResult::Failed,
                     .error = ErrorNumber::DiskFull,
                     .finalName = kImg},
        TransferCase{.what = "a failed move keeps its source",
                     .name = kImg,
                     .move = true,
                     .failing = Operation::MoveFile,
                     .failure = ErrorNumber::PermissionDenied,
                     .result = TransferResult::Failed,
                     .error = ErrorNumber::PermissionDenied,
                     .finalName = kImg},
        TransferCase{.what = "write permission not given: the transfer goes on",
                     .name = kImg,
                     .takenInSlot = {kImg},
                     .overwrite = true,
                     .failing = Operation::ClearAttributes,
                     .failure = ErrorNumber::PermissionDenied,
                     .finalName = kImg,
                     .replaced = true,
                     .attributesNotCleared = true}));

// The slot holds a.jpg, so the transfer picks a0000.jpg; the hook puts a file there just before
// the copy starts. The copy itself must refuse the name, since the earlier look found it free, and
// the transfer must go on to a0001.jpg.
TEST(TransferUnit, ANameTakenJustBeforeTheCopyGetsTheNextNumber) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const FileName source = test::pathIn(root, QStringLiteral("source"));
    const FileName slot = test::pathIn(root, QStringLiteral("slot"));
    ASSERT_TRUE(test::makeFolder(source) && test::makeFolder(slot));
    writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "picture");
    writeFile(test::pathIn(slot, QStringLiteral("a.jpg")), "first");
    RecordingPlatform platform;
    // For a copy the hook is given the path about to be written, not the source, so the ending
    // tells which attempt this is.
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (operation == Operation::CopyFile && path.bytes().endsWith("a0000.jpg")) {
            writeFile(path, "someone else");
        }
    };
    Destinations destinations;
    destinations.setFolder(0, slot);
    // Slot, move and overwrite are left at their defaults, which makes this a plain copy into
    // folder 0.
    const TransferOutcome outcome =
        transferFile(platform, destinations,
                     TransferRequest{.sourceFolder = source,
                                     .name = FileName::fromText(QStringLiteral("a.jpg"))});
    EXPECT_EQ(outcome.result, TransferResult::Done);
    EXPECT_EQ(outcome.finalPath.toStdString(),
              test::pathIn(slot, QStringLiteral("a0001.jpg")).toStdString());
    // The number of the name finally used, not of the first one tried, which was 0.
    EXPECT_EQ(outcome.number, 1);
    EXPECT_EQ(readFile(test::pathIn(slot, QStringLiteral("a0000.jpg"))),
              QByteArray("someone else"));
    EXPECT_EQ(readFile(outcome.finalPath), QByteArray("picture"));
}

// A run killed while it held a picture's name left an empty placeholder there, named in its
// journal: the next run's copy takes the name, not the number after it; a user's own empty
// file of that name, which no journal names, is numbered past as any taken name.
TEST(TransferUnit, APlaceholderLeftByAKilledRunIsNotNumberedPast) {
    // Folders and platform are made inside the loop, so the second pass does not find the first
    // pass's picture or journal.
    for (const bool journalled : {true, false}) {
        SCOPED_TRACE(journalled ? "named by a dead journal" : "the user's own empty file");
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const FileName source = test::pathIn(root, QStringLiteral("source"));
        const FileName slot = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(source) && test::makeFolder(slot));
        writeFile(test::pathIn(source, QStringLiteral("p.jpg")), "picture");
        // Both passes start with an empty p.jpg in the slot; the only difference is whether a
        // journal names it.
        const FileName placeholder =
            test::leaveKilledRunsClaim(slot, QStringLiteral("p.jpg"), journalled);
        RecordingPlatform platform;
        Destinations destinations;
        destinations.setFolder(0, slot);
        const TransferOutcome outcome = transferFile(
            platform, destinations,
            TransferRequest{.sourceFolder = source, .name = FileName::fromText("p.jpg")});
        EXPECT_EQ(outcome.result, TransferResult::Done);
        // With the journal p.jpg counts as free and is used as it is. Without it the name is
        // taken, and having no digits it is followed by p0000.jpg.
        const QString expected = journalled ? QStringLiteral("p.jpg") : QStringLiteral("p0000.jpg");
        EXPECT_EQ(outcome.finalPath.toStdString(), test::pathIn(slot, expected).toStdString());
        EXPECT_EQ(readFile(outcome.finalPath), QByteArray("picture"));
        // Once p.jpg holds a real picture, a journal still naming it as a placeholder would no
        // longer be true.
        EXPECT_FALSE(test::exists(test::pathIn(slot, QStringLiteral(".zubrik-journal-Ab12Cd"))));
        // The user's file must still be empty: the picture went beside it, not into it.
        if (!journalled) {
            EXPECT_EQ(readFile(placeholder), QByteArray());
        }
    }
}

// The target's attributes are given before the copy, which goes on when they cannot be; the
// outcome says so.
TEST(TransferUnit, SaysTheAttributesCouldNotBeClearedBeforeItCopies) {
    QTemporaryDir root;
    const FileName source = test::pathIn(root, QStringLiteral("source"));
    const FileName slot = test::pathIn(root, QStringLiteral("slot"));
    ASSERT_TRUE(test::makeFolder(source));
    ASSERT_TRUE(test::makeFolder(slot));
    writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "picture");
    RecordingPlatform platform;
    platform.failWith(Operation::ClearAttributes, ErrorNumber::PermissionDenied);
    std::vector<std::string> order;
    platform.beforeOperation = [&order](Operation operation, const FileName&) {
        if (operation == Operation::ClearAttributes) order.emplace_back("attributes");
        if (operation == Operation::CopyFile) order.emplace_back("copy");
    };
    Destinations destinations;
    destinations.setFolder(0, slot);
    const TransferRequest request{.sourceFolder = source,
                                  .name = FileName::fromText(QStringLiteral("a.jpg"))};
    const TransferOutcome outcome = transferFile(platform, destinations, request);
    EXPECT_TRUE(outcome.attributesNotCleared);
    EXPECT_EQ(outcome.result, TransferResult::Done);
    EXPECT_EQ(order, (std::vector<std::string>{"attributes", "copy"}));
}

// An overwrite, with the trash in a data home of the test's own.
class OverwriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && dataHome.isValid());
        // The home trash lies in Trash under this folder, so without the variable the replaced
        // files would land in the trash of whoever runs the tests. It must be set before the first
        // overwrite; it holds for the whole process, so each test points it at its own folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        source = test::pathIn(root, QStringLiteral("source"));
        slot = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(source) && test::makeFolder(slot));
        destinations.setFolder(0, slot);
    }

    // The request names no slot, which matches the folder set for slot 0 in SetUp.
    TransferOutcome overwrite(const QString& name, bool move = false) {
        TransferRequest request{
            .sourceFolder = source, .name = FileName::fromText(name), .move = move};
        request.overwrite = true;
        return transferFile(platform, destinations, request);
    }
    // Hidden names are included so that a placeholder or journal left behind, which may start with
    // a dot, shows up in the comparison.
    QStringList inSlot() const {
        return QDir(root.filePath(QStringLiteral("slot")))
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // Part is "files" or "info". A folder that does not exist lists as empty, so a trash never
    // made and one tidied up again look alike here.
    QStringList inTrash(const char* part) const {
        return QDir(dataHome.filePath(QStringLiteral("Trash/") + QLatin1String(part)))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Drops the file type from the mode: a regular file of mode 0100444 gives 0444.
    mode_t bitsOf(const FileName& path) const { return test::statOf(path).st_mode & 07777; }

    QTemporaryDir root;
    QTemporaryDir dataHome;
    FileName source;
    FileName slot;
    RecordingPlatform platform;
    Destinations destinations;
};

// A memory card's other picture, whose name differs in letter case only, makes the overwrite
// number; when no number is left, nothing may have been touched.
TEST_F(OverwriteTest, NumbersRunningOutAfterACaseOnlyClashTouchNothing) {
    // The fixture is shared by both passes, so each has to clear its failures and files at the
    // end.
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        // The name from which numbering finds no free number, so the fallback after the clash
        // fails at once.
        const QString name = QStringLiteral("pic9990.jpg");
        const FileName target = test::pathIn(slot, name);
        writeFile(test::pathIn(source, name), "picture");
        writeFile(target, "old");
        // Read-only, so that a change of the permission bits during the attempt would show if it
        // were not put back.
        ASSERT_EQ(chmod(target.data(), 0444), 0);
        // Stands in for a file system that ignores letter case: the operation reports the name as
        // taken, and no such volume is needed.
        platform.failWith(move ? Operation::MoveFile : Operation::CopyFile,
                          ErrorNumber::FileAlreadyExists);

        const TransferOutcome outcome = overwrite(name, move);
        EXPECT_EQ(outcome.result, TransferResult::NumbersRanOut);
        EXPECT_FALSE(outcome.madeFile());
        EXPECT_FALSE(outcome.trashed.isSet());
        // Whether the old file never reached the trash or was taken out again, neither the file
        // nor its record may remain.
        EXPECT_EQ(inTrash("files"), QStringList());
        EXPECT_EQ(inTrash("info"), QStringList());
        EXPECT_EQ(bitsOf(target), 0444u);
        EXPECT_EQ(readFile(target), QByteArray("old"));
        EXPECT_EQ(inSlot(), QStringList{name});
        EXPECT_EQ(readFile(test::pathIn(source, name)), QByteArray("picture"));
        platform.clearFailures();
        // Removing the file needs write permission on the folder only, so the read-only bits do
        // not matter; rewriting it in the next pass could fail on them.
        ASSERT_EQ(unlink(target.data()), 0);
    }
}

// Once an overwrite falls back to numbering, a file that appears at the numbered name is
// never replaced: it is not the file the user chose to overwrite, and it was not kept.
TEST_F(OverwriteTest, ANumberedNameTakenAfterACaseOnlyClashIsNeverReplaced) {
    const FileName target = test::pathIn(slot, QStringLiteral("a.jpg"));
    writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "picture");
    writeFile(target, "old");
    // The first copy, to a.jpg, is made to fail as if the name clashed. The next, to a0000.jpg,
    // runs for real but meets a file put there a moment before. The third, to a0001.jpg, matches
    // neither branch and goes through.
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (operation != Operation::CopyFile) return;
        if (path == target) {
            platform.failWith(Operation::CopyFile, ErrorNumber::FileAlreadyExists);
        } else if (path.bytes().endsWith("/a0000.jpg")) {
            // From here on a refusal must come from the file written below; with the injected
            // failure still set, a0000.jpg would be refused without proving anything and a0001.jpg
            // would fail as well.
            platform.clearFailures();
            writeFile(path, "someone else");
        }
    };

    const TransferOutcome outcome = overwrite(QStringLiteral("a.jpg"));
    EXPECT_EQ(outcome.result, TransferResult::Done);
    EXPECT_EQ(outcome.finalPath.toStdString(),
              test::pathIn(slot, QStringLiteral("a0001.jpg")).toStdString());
    EXPECT_EQ(outcome.number, 1);
    // An overwrite was asked for, but the file at a.jpg stayed, so the outcome must not claim to
    // have replaced it.
    EXPECT_FALSE(outcome.replaced);
    EXPECT_EQ(readFile(test::pathIn(slot, QStringLiteral("a0000.jpg"))),
              QByteArray("someone else"));
    EXPECT_EQ(readFile(outcome.finalPath), QByteArray("picture"));
    EXPECT_EQ(readFile(target), QByteArray("old"));
    // The old file is still in its place, so no kept copy of it may be left in the trash.
    EXPECT_EQ(inTrash("files"), QStringList());
}

// One way for the tidying to go wrong. The copy fails with DiskFull in each case; these fields add
// a second failure and say what it leaves behind.
struct TidyingCase {
    const char* what;
    Operation failing;
    ErrorNumber failure;
    CleanupStep step;
    // The file starts at 0444 and gains the owner's write bit for the overwrite, giving 0644. It
    // stays so only where putting the bits back is the step that fails.
    mode_t bitsAfter;  // of the old file, which stays where it was
    bool keptInTrash;  // its copy in the trash, with its record
};

// A failed overwrite tidies up after itself; when that fails too, the outcome says so.
TEST_F(OverwriteTest, TidyingUpThatFailsIsReported) {
    // The two steps are independent: bits that cannot be put back do not keep the trash from being
    // emptied, and a kept copy that cannot be forgotten does not keep the bits from going back to
    // 0444.
    const TidyingCase cases[] = {
        {"bits not put back", Operation::RestoreAttributes, ErrorNumber::DeviceIo,
         CleanupStep::RestoreAttributes, 0644, false},
        {"kept copy not forgotten", Operation::ForgetTrashed, ErrorNumber::PermissionDenied,
         CleanupStep::ForgetTrashed, 0444, true},
    };
    for (const TidyingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FileName target = test::pathIn(slot, QStringLiteral("a.jpg"));
        writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "picture");
        writeFile(target, "old");
        ASSERT_EQ(chmod(target.data(), 0444), 0);
        platform.failWith(Operation::CopyFile, ErrorNumber::DiskFull);
        // Failures are held per operation, so this one adds to the failed copy above rather than
        // taking its place.
        platform.failWith(c.failing, c.failure);

        const TransferOutcome outcome = overwrite(QStringLiteral("a.jpg"));
        EXPECT_EQ(outcome.result, TransferResult::Failed);
        // The cause of the failed transfer stays in error; trouble while tidying is reported in
        // its own two fields and must not hide it.
        EXPECT_EQ(outcome.error, ErrorNumber::DiskFull);
        EXPECT_EQ(outcome.cleanupStep, c.step);
        EXPECT_EQ(outcome.cleanupError, c.failure);
        // Unset even where the kept copy is still in the trash: nothing was replaced, so there is
        // nothing to bring back.
        EXPECT_FALSE(outcome.trashed.isSet());
        EXPECT_EQ(bitsOf(target), c.bitsAfter);
        EXPECT_EQ(readFile(target), QByteArray("old"));
        // Never a record without its file, nor a file without its record.
        EXPECT_EQ(inTrash("files"),
                  c.keptInTrash ? QStringList{QStringLiteral("a.jpg")} : QStringList());
        EXPECT_EQ(inTrash("info"),
                  c.keptInTrash ? QStringList{QStringLiteral("a.jpg.trashinfo")} : QStringList());

        platform.clearFailures();
        // Takes the data home away with the trash in it, so the next pass has to make the trash
        // anew and cannot meet an older a.jpg there.
        ASSERT_TRUE(QDir(dataHome.path()).removeRecursively());
        ASSERT_EQ(unlink(target.data()), 0);
    }
}

struct KeepingCase {
    const char* what;
    bool move;
    bool lossTold;  // the cue said the trash cannot keep the old file
    bool trashFails;
    // Expected:
    TransferResult result;
    ErrorNumber error;
    bool replaced;
    bool inTrash;  // the old file is there, with its record
};

std::ostream& operator<<(std::ostream& out, const KeepingCase& c) { return out << c.what; }

class KeepingTest : public OverwriteTest, public ::testing::WithParamInterface<KeepingCase> {};

// What the cue said about the old file holds when the transfer comes to it: a file it said the
// trash keeps is replaced only once the trash has it.
TEST_P(KeepingTest, TheOldFileIsReplacedOnlyAsTheCueSaid) {
    const KeepingCase& c = GetParam();
    const FileName target = test::pathIn(slot, QStringLiteral("a.jpg"));
    const FileName picture = test::pathIn(source, QStringLiteral("a.jpg"));
    writeFile(picture, "picture");
    writeFile(target, "old");
    ASSERT_EQ(chmod(target.data(), 0444), 0);
    if (c.trashFails) platform.failWith(Operation::KeepInTrash, ErrorNumber::DiskFull);

    TransferRequest request{
        .sourceFolder = source, .name = FileName::fromText("a.jpg"), .move = c.move};
    request.overwrite = true;
    request.oldFileLossTold = c.lossTold;
    const TransferOutcome outcome = transferFile(platform, destinations, request);

    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.replaced, c.replaced);
    EXPECT_EQ(outcome.madeFile(), c.replaced);
    EXPECT_EQ(outcome.trashError, c.trashFails ? ErrorNumber::DiskFull : ErrorNumber::Success);
    EXPECT_EQ(outcome.trashed.isSet(), c.inTrash);
    EXPECT_EQ(outcome.cleanupStep, CleanupStep::None);
    if (c.replaced) {
        EXPECT_EQ(readFile(target), QByteArray("picture"));
        EXPECT_EQ(test::exists(picture), !c.move);
    } else {
        // Both whole, the old file with its own bits, and no copy was even begun.
        EXPECT_EQ(readFile(target), QByteArray("old"));
        EXPECT_EQ(bitsOf(target), 0444u);
        EXPECT_EQ(readFile(picture), QByteArray("picture"));
        EXPECT_EQ(platform.calls(c.move ? Operation::MoveFile : Operation::CopyFile), 0);
        EXPECT_EQ(platform.calls(Operation::ClearAttributes), 0);
    }
    EXPECT_EQ(inSlot(), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(inTrash("files"), c.inTrash ? QStringList{QStringLiteral("a.jpg")} : QStringList());
    EXPECT_EQ(inTrash("info"),
              c.inTrash ? QStringList{QStringLiteral("a.jpg.trashinfo")} : QStringList());
    if (c.inTrash) {
        EXPECT_EQ(readFile(dataHome.filePath(QStringLiteral("Trash/files/a.jpg"))),
                  QByteArray("old"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeepingTest,
    ::testing::Values(KeepingCase{"copy, kept as told", false, false, false, TransferResult::Done,
                                  ErrorNumber::Success, true, true},
                      KeepingCase{"move, kept as told", true, false, false, TransferResult::Done,
                                  ErrorNumber::Success, true, true},
                      KeepingCase{"copy, told kept, the trash fails", false, false, true,
                                  TransferResult::Failed, ErrorNumber::OldFileNotKept, false,
                                  false},
                      KeepingCase{"move, told kept, the trash fails", true, false, true,
                                  TransferResult::Failed, ErrorNumber::OldFileNotKept, false,
                                  false},
                      KeepingCase{"copy, told lost, the trash fails", false, true, true,
                                  TransferResult::Done, ErrorNumber::Success, true, false},
                      KeepingCase{"move, told lost, the trash fails", true, true, true,
                                  TransferResult::Done, ErrorNumber::Success, true, false},
                      // The trash took it after all: kept, whatever the cue feared.
                      KeepingCase{"copy, told lost, the trash keeps it", false, true, false,
                                  TransferResult::Done, ErrorNumber::Success, true, true}),
    [](const auto& param) { return test::paramName(param.param.what); });

// A card that was filled by another program after its cue said the trash keeps the old file:
// the old file's record no longer fits, and the old file stays.
TEST(KeepingOnAFullCard, TheOldFileStaysWhenTheCardFilledAfterTheCue) {
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        test::SmallVolume card("size=256k");
        if (!card.isMounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const FileName source = test::pathIn(root, QStringLiteral("source"));
        ASSERT_TRUE(test::makeFolder(source));
        const QByteArray old = someBytes(60000, 3);
        const QByteArray picture = someBytes(40000, 4);
        writeFile(test::pathIn(source, QStringLiteral("a.jpg")), picture);
        const FileName target = card.file(QStringLiteral("a.jpg"));
        writeFile(target, old);
        RecordingPlatform platform;
        ASSERT_EQ(platform.canKeepInTrash(target), TrashCheck::Keeps);
        // Another program takes every block left.
        QFile filler(card.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        Destinations destinations;
        destinations.setFolder(0, card.root());

        TransferRequest request{
            .sourceFolder = source, .name = FileName::fromText("a.jpg"), .move = move};
        request.overwrite = true;
        const TransferOutcome outcome = transferFile(platform, destinations, request);

        EXPECT_EQ(outcome.result, TransferResult::Failed);
        EXPECT_EQ(outcome.error, ErrorNumber::OldFileNotKept);
        EXPECT_EQ(outcome.trashError, ErrorNumber::DiskFull);
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(readFile(test::pathIn(source, QStringLiteral("a.jpg"))), picture);
        EXPECT_TRUE(test::leftoverTemporaries(card.root()).isEmpty());
        const QString records = card.filePath(QStringLiteral(".Trash-%1/info").arg(getuid()));
        EXPECT_TRUE(QDir(records).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// The folder is only remembered, never opened, so its name need not exist on the disk. One
// setFolder must give one signal with the slot's number and leave the neighbouring slot 2 without
// a folder.
TEST(Destinations, TellAFolderFromNoneAndSayWhichSlotChanged) {
    Destinations destinations;
    QList<int> changed;
    // A lambda connected without a context object is called directly, so the list is filled before
    // setFolder returns and no event loop is needed.
    QObject::connect(&destinations, &Destinations::changed, [&](int slot) { changed << slot; });
    EXPECT_FALSE(destinations.hasFolder(3));
    destinations.setFolder(3, FileName::fromText(QStringLiteral("FolderName")));
    EXPECT_TRUE(destinations.hasFolder(3));
    EXPECT_EQ(destinations.folder(3).toStdString(), "FolderName");
    EXPECT_FALSE(destinations.hasFolder(2));
    EXPECT_EQ(changed, QList<int>{3});
}

}  // namespace
}  // namespace zubrik
