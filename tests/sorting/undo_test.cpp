// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <memory>

#include "sorting/destinations.h"
#include "sorting/transfer.h"
#include "sorting/undo_history.h"
#include "tests/support/recording_platform.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::readFile;
using test::someBytes;
using test::writeFile;

// The kind decides both the request's flags and the starting files: a numbered copy and both
// overwrites begin with an old file at the picture's name in the slot. CrossVolumeMove asks for
// the same as Move, but its slot lies on another file system, where a rename cannot work and the
// picture must be copied and its source deleted.
enum class Kind { Copy, NumberedCopy, Move, CrossVolumeMove, Overwrite, MovingOverwrite };
// What happens between the transfer and the undo.
// FileEditedInPlace: the same number of bytes written over the copy, its time put back (as
// on a FAT card through FUSE, which never changes it): only the content tells.
enum class Meanwhile {
    Nothing,
    // Written through the same name with content of another length, so the size alone gives it
    // away.
    FileRewritten,
    FileEditedInPlace,
    // The old file is unlinked first, so the name then leads to a different file, not to the same
    // one with new content.
    FileReplaced,
    FileRemoved,
    // Used with the moving kinds only: a copy leaves its source in place, so undoing it needs no
    // free name there.
    SourceNameTaken
};

struct UndoCase {
    const char* what;
    Kind kind;
    Meanwhile meanwhile;
    UndoResult expected;
};

std::ostream& operator<<(std::ostream& out, const UndoCase& c) { return out << c.what; }

// Objects at this scope are set up in the order they are written, so kPicture must stand above
// kEdited, which takes its size from it.
const QByteArray kPicture = someBytes(5000, 7);
const QByteArray kOld = "the file that was there first";
const QByteArray kSomeoneElse = "written by another program, longer than the first one was";
// As long as the picture but made with another seed, as editInPlace insists on an equal size.
const QByteArray kEdited = someBytes(kPicture.size(), 8);

// Same size, same inode, and the times it had before.
void editInPlace(const FileName& path, const QByteArray& content) {
    // Read before the write, which changes the modification time that has to be put back.
    struct stat before {};
    ASSERT_EQ(lstat(path.data(), &before), 0);
    // Longer content would change the size, and shorter content would leave the end of the old one
    // in place.
    ASSERT_EQ(before.st_size, content.size());
    // Opened without O_TRUNC and O_CREAT: the file keeps its inode, and a missing file is an error
    // rather than a new file.
    const int fd = open(path.data(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, content.constData(), static_cast<size_t>(content.size()), 0),
              content.size());
    // futimens takes the access time first and the modification time second. It must come after
    // the write, which would otherwise move the modification time on again.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    ASSERT_EQ(close(fd), 0);
}

// One fixture is built per row, so the history holds just that row's transfer and undoLast cannot
// reach another one.
class UndoTest : public ::testing::TestWithParam<UndoCase> {
protected:
    // The slot's folder is not handed to destinations here, because the test may still exchange it
    // for a mounted volume.
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && dataHome.isValid());
        // Sends replaced files to a trash of the test's own; this must be set before the transfer,
        // which puts them there.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        source = test::pathIn(root, QStringLiteral("source"));
        ASSERT_TRUE(test::makeFolder(source));
        slot = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(slot));
    }

    // A new kind that moves has to be added here, or its row would be run as a copy.
    bool moving(Kind kind) const {
        return kind == Kind::Move || kind == Kind::CrossVolumeMove || kind == Kind::MovingOverwrite;
    }

    QTemporaryDir root;
    QTemporaryDir dataHome;
    FileName source;
    FileName slot;
    // Null except for a cross-volume move. Declared after the temporary folders, so it is
    // destroyed before them.
    std::unique_ptr<test::SmallVolume> volume;
    RecordingPlatform platform;
    Destinations destinations;
    UndoHistory history;
};

// Makes a transfer, records it, changes something behind its back as the row says, and undoes it.
// The result must match the row; then either all is put back, or both names hold just what they
// held before the undo.
TEST_P(UndoTest, PutsBackWhatTheTransferDidOrTouchesNothing) {
    const UndoCase& c = GetParam();
    if (c.kind == Kind::CrossVolumeMove) {
        // 1 MiB is ample for the 5000-byte picture; what matters is that the volume is a file
        // system apart from the source's.
        volume = std::make_unique<test::SmallVolume>("size=1m");
        if (!volume->isMounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
        // Must come before the old file is written and the slot is set, since both use this path.
        slot = FileName::fromText(volume->path());
    }
    const FileName name = FileName::fromText(QStringLiteral("IMG_0003.jpg"));
    const FileName sourcePath = source.joined(name);
    writeFile(sourcePath, kPicture);
    const bool overwrite = c.kind == Kind::Overwrite || c.kind == Kind::MovingOverwrite;
    // For an overwrite this is the file to be replaced and brought back. For a numbered copy it
    // pushes the picture on to the next number and must come through untouched.
    if (overwrite || c.kind == Kind::NumberedCopy) writeFile(slot.joined(name), kOld);
    destinations.setFolder(1, slot);

    TransferRequest request;
    request.sourceFolder = source;
    request.name = name;
    request.slot = 1;
    request.move = moving(c.kind);
    request.overwrite = overwrite;
    const TransferOutcome transfer = transferFile(platform, destinations, request);
    ASSERT_EQ(transfer.result, TransferResult::Done);
    // Checked before the undo: an overwrite must have kept the old file, and a transfer that
    // replaced nothing must not claim to have.
    ASSERT_EQ(transfer.trashed.isSet(), overwrite);
    // transferFile does not record anything itself. The entry is made before the file is changed
    // below, so that undo judges by the state the transfer left.
    history.record(request, transfer);
    ASSERT_TRUE(history.canUndo());
    const FileName finalPath = transfer.finalPath;

    switch (c.meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::FileRewritten:
            writeFile(finalPath, kSomeoneElse);
            break;
        case Meanwhile::FileEditedInPlace:
            editInPlace(finalPath, kEdited);
            break;
        case Meanwhile::FileReplaced:
            ASSERT_EQ(unlink(finalPath.data()), 0);
            writeFile(finalPath, kSomeoneElse);
            break;
        case Meanwhile::FileRemoved:
            ASSERT_EQ(unlink(finalPath.data()), 0);
            break;
        case Meanwhile::SourceNameTaken:
            writeFile(sourcePath, kSomeoneElse);
            break;
    }
    // Taken after the change and before the undo, so a refused undo can be shown to have touched
    // neither name.
    const QByteArray atFinalBefore = readFile(finalPath);
    const QByteArray atSourceBefore = readFile(sourcePath);

    const UndoOutcome undo = history.undoLast(platform);
    EXPECT_EQ(undo.result, c.expected);
    // A refused undo uses up its entry as well, so asking again does not retry it.
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(undo.entry.finalPath.toStdString(), finalPath.toStdString());

    if (c.expected != UndoResult::Undone) {
        // Refused: both names hold what they held before the undo.
        EXPECT_EQ(readFile(finalPath), atFinalBefore);
        // Existence is checked apart from the content, so that a missing file is not mistaken for
        // an empty one.
        EXPECT_EQ(test::exists(finalPath), c.meanwhile != Meanwhile::FileRemoved);
        EXPECT_EQ(readFile(sourcePath), atSourceBefore);
        return;
    }
    EXPECT_EQ(undo.error, ErrorNumber::Success);
    EXPECT_EQ(undo.replacedFileError, ErrorNumber::Success);
    // A copy never took the source away and a move must have brought it back, so the same check
    // serves for both.
    EXPECT_EQ(readFile(sourcePath), kPicture);  // back, or never gone
    if (overwrite) {
        EXPECT_EQ(readFile(finalPath), kOld);  // the replaced file is back from the trash
        // The file and its record must both be gone: the old file is taken out of the trash, not
        // copied from it.
        EXPECT_FALSE(test::exists(transfer.trashed.path));
        EXPECT_FALSE(test::exists(transfer.trashed.infoPath));
    } else {
        EXPECT_FALSE(test::exists(finalPath));
    }
    if (c.kind == Kind::NumberedCopy) {
        // The undo may remove only the numbered file, not the one whose name caused the numbering.
        EXPECT_EQ(readFile(slot.joined(name)), kOld);
    }
}

// A file rewritten, edited in place or replaced gives FileChanged in each case, since undo would
// destroy work it did not make; only a missing file gives FileGone. The edited rows need a
// comparison of content, because size, inode and modification time all agree with the transferred
// file.
INSTANTIATE_TEST_SUITE_P(
    Table, UndoTest,
    ::testing::Values(
        UndoCase{"copy", Kind::Copy, Meanwhile::Nothing, UndoResult::Undone},
        UndoCase{"copy rewritten since", Kind::Copy, Meanwhile::FileRewritten,
                 UndoResult::FileChanged},
        UndoCase{"copy edited in place since", Kind::Copy, Meanwhile::FileEditedInPlace,
                 UndoResult::FileChanged},
        UndoCase{"copy replaced since", Kind::Copy, Meanwhile::FileReplaced,
                 UndoResult::FileChanged},
        UndoCase{"copy removed since", Kind::Copy, Meanwhile::FileRemoved, UndoResult::FileGone},
        UndoCase{"numbered copy", Kind::NumberedCopy, Meanwhile::Nothing, UndoResult::Undone},
        UndoCase{"numbered copy rewritten since", Kind::NumberedCopy, Meanwhile::FileRewritten,
                 UndoResult::FileChanged},
        UndoCase{"numbered copy edited in place since", Kind::NumberedCopy,
                 Meanwhile::FileEditedInPlace, UndoResult::FileChanged},
        UndoCase{"move", Kind::Move, Meanwhile::Nothing, UndoResult::Undone},
        UndoCase{"move whose name is taken since", Kind::Move, Meanwhile::SourceNameTaken,
                 UndoResult::SourceNameTaken},
        UndoCase{"move replaced since", Kind::Move, Meanwhile::FileReplaced,
                 UndoResult::FileChanged},
        UndoCase{"cross-volume move", Kind::CrossVolumeMove, Meanwhile::Nothing,
                 UndoResult::Undone},
        UndoCase{"cross-volume move whose name is taken since", Kind::CrossVolumeMove,
                 Meanwhile::SourceNameTaken, UndoResult::SourceNameTaken},
        UndoCase{"cross-volume move rewritten since", Kind::CrossVolumeMove,
                 Meanwhile::FileRewritten, UndoResult::FileChanged},
        UndoCase{"overwrite", Kind::Overwrite, Meanwhile::Nothing, UndoResult::Undone},
        UndoCase{"overwrite edited in place since", Kind::Overwrite, Meanwhile::FileEditedInPlace,
                 UndoResult::FileChanged},
        UndoCase{"overwrite replaced since", Kind::Overwrite, Meanwhile::FileReplaced,
                 UndoResult::FileChanged},
        UndoCase{"moving overwrite", Kind::MovingOverwrite, Meanwhile::Nothing, UndoResult::Undone},
        UndoCase{"moving overwrite whose name is taken since", Kind::MovingOverwrite,
                 Meanwhile::SourceNameTaken, UndoResult::SourceNameTaken}));

// Made and read by the bytes, past the program's own file code.
void writeBytesAt(const FileName& path, const QByteArray& content) {
    // O_EXCL makes a name that already exists an error, so a leftover file cannot pass for the one
    // written here.
    const int fd = open(path.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Shown in hex, because the bytes of the name need not be printable text.
    ASSERT_GE(fd, 0) << path.bytes().toHex().toStdString();
    ASSERT_EQ(write(fd, content.constData(), content.size()), content.size());
    ASSERT_EQ(close(fd), 0);
}

// A file that cannot be opened gives "(missing)", so a comparison fails visibly instead of taking
// it for an empty file. The file is opened by descriptor because QFile takes its name as a
// QString, which would not carry bytes that are not valid text.
QByteArray readBytesAt(const FileName& path) {
    QFile file;
    const int fd = open(path.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) close(fd);
        return "(missing)";
    }
    return file.readAll();
}

// Shared set-up for the cases outside the table.
class UndoHistoryTest : public ::testing::Test {
protected:
    // Uses slot 0, the one a request gets when it names none, as the requests made by transfer()
    // do.
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && dataHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        source = test::pathIn(root, QStringLiteral("source"));
        slot = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(source) && test::makeFolder(slot));
        destinations.setFolder(0, slot);
    }
    // QTemporaryDir cannot remove names that are not UTF-8, so they go here, by their bytes.
    void TearDown() override {
        for (const QString& folder : {root.path(), dataHome.path()}) {
            // FTW_DEPTH visits the contents before their folder, which remove() needs, as it
            // cannot take away a folder that is not empty. FTW_PHYS removes a symbolic link itself
            // instead of following it out of the temporary folder. The 8 limits how many folders
            // are held open at once.
            nftw(
                QFile::encodeName(folder).constData(),
                [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 8,
                FTW_DEPTH | FTW_PHYS);
        }
    }

    TransferOutcome transfer(const FileName& name, bool move, bool overwrite,
                             bool oldFileLossTold = false) {
        TransferRequest request;
        request.sourceFolder = source;
        request.name = name;
        request.move = move;
        request.overwrite = overwrite;
        request.oldFileLossTold = oldFileLossTold;
        TransferOutcome outcome = transferFile(platform, destinations, request);
        history.record(request, outcome);
        return outcome;
    }
    TransferOutcome transfer(const QString& name, bool move, bool overwrite,
                             bool oldFileLossTold = false) {
        return transfer(FileName::fromText(name), move, overwrite, oldFileLossTold);
    }

    QTemporaryDir root;
    QTemporaryDir dataHome;
    FileName source;
    FileName slot;
    RecordingPlatform platform;
    Destinations destinations;
    UndoHistory history;
};

TEST_F(UndoHistoryTest, UndoesManyTransfersNewestFirst) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        writeFile(test::pathIn(source, QLatin1String(name)), name);
    }
    transfer(QStringLiteral("a.jpg"), true, false);
    transfer(QStringLiteral("b.jpg"), false, false);
    transfer(QStringLiteral("b.jpg"), false, false);  // b0000.jpg
    transfer(QStringLiteral("c.jpg"), true, false);
    ASSERT_EQ(history.size(), 4);

    QStringList undone;
    // Each undo uses up one entry whatever its result, so the loop ends.
    while (history.canUndo()) {
        const UndoOutcome outcome = history.undoLast(platform);
        EXPECT_EQ(outcome.result, UndoResult::Undone);
        undone << QString::fromUtf8(outcome.entry.finalPath.lastPart().bytes());
    }
    EXPECT_EQ(undone, (QStringList{QStringLiteral("c.jpg"), QStringLiteral("b0000.jpg"),
                                   QStringLiteral("b.jpg"), QStringLiteral("a.jpg")}));
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("slot")))
                    .entryList(QDir::Files | QDir::Hidden)
                    .isEmpty());
    // a.jpg and c.jpg were moved back, while b.jpg never left.
    EXPECT_EQ(
        QDir(root.filePath(QStringLiteral("source"))).entryList(QDir::Files),
        (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    // Undoing with an empty history is allowed and says so in its result.
    EXPECT_EQ(history.undoLast(platform).result, UndoResult::NothingToUndo);
}

// The name is free when undo looks, and the hook fills it just before the move back. The move must
// therefore refuse an existing name by itself, as no earlier look can rule this out.
TEST_F(UndoHistoryTest, AMovedPictureNeverReplacesAFileThatTookItsNameJustBeforeTheUndo) {
    const FileName sourcePath = test::pathIn(source, QStringLiteral("IMG_0007.jpg"));
    writeFile(sourcePath, kPicture);
    const TransferOutcome moved = transfer(QStringLiteral("IMG_0007.jpg"), true, false);
    ASSERT_EQ(moved.result, TransferResult::Done);
    // After undo's own look at the name: only the move back itself can still refuse it.
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        // For the move back the path given is the one being moved to, which is the picture's old
        // place.
        if (operation == Operation::MoveFile && path == sourcePath) {
            writeFile(sourcePath, kSomeoneElse);
        }
    };

    const UndoOutcome undo = history.undoLast(platform);
    platform.beforeOperation = nullptr;

    EXPECT_EQ(undo.result, UndoResult::SourceNameTaken);
    EXPECT_EQ(readFile(sourcePath), kSomeoneElse);
    // The refused picture stays in the slot, so neither of the two files is lost.
    EXPECT_EQ(readFile(moved.finalPath), kPicture);
}

// When the source cannot be deleted after a move to another volume, the picture exists twice. Undo
// then has to remove the copy in the slot; moving it back would find its name taken by the
// original.
TEST_F(UndoHistoryTest, AMoveThatKeptItsSourceIsUndoneAsACopy) {
    const struct {
        const char* what;
        bool editedSince;
        UndoResult expected;
    } cases[] = {
        {"untouched since", false, UndoResult::Undone},
        {"edited in place since", true, UndoResult::FileChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Mounted anew for each pass, so the second does not find the edited picture that the
        // first check would trip over.
        test::SmallVolume card("size=1m");
        if (!card.isMounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
        destinations.setFolder(0, card.root());
        const FileName sourcePath = test::pathIn(source, QStringLiteral("IMG_0008.jpg"));
        writeFile(sourcePath, kPicture);
        // Fails only the last step of the move, after the picture has arrived on the card.
        platform.failWith(Operation::DeleteMovedSource, ErrorNumber::PermissionDenied);
        const TransferOutcome kept = transfer(QStringLiteral("IMG_0008.jpg"), true, false);
        platform.clearFailures();
        // An error with a file made all the same: the transfer still counts and must be recorded.
        ASSERT_EQ(kept.error, ErrorNumber::SourceNotDeleted);
        ASSERT_TRUE(history.canUndo());
        if (c.editedSince) editInPlace(kept.finalPath, kEdited);

        const UndoOutcome undo = history.undoLast(platform);

        EXPECT_EQ(undo.result, c.expected);
        EXPECT_EQ(readFile(sourcePath), kPicture);
        if (c.expected == UndoResult::Undone) {
            EXPECT_FALSE(test::exists(kept.finalPath));
        } else {
            EXPECT_EQ(readFile(kept.finalPath), kEdited);
        }
        // The source was never taken away, so it has to go before the next pass writes it again.
        ASSERT_EQ(unlink(sourcePath.data()), 0);
    }
}

// Two ways to make no file: a copy that fails, and an overwrite whose slot is the source folder,
// which would put the picture onto itself. An entry for the second would let undo delete the
// user's only copy.
TEST_F(UndoHistoryTest, NothingIsRecordedForATransferThatMadeNoFile) {
    writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "a");
    platform.failWith(Operation::CopyFile, ErrorNumber::DiskFull);
    transfer(QStringLiteral("a.jpg"), false, false);
    EXPECT_FALSE(history.canUndo());
    platform.clearFailures();
    destinations.setFolder(0, source);  // onto itself
    transfer(QStringLiteral("a.jpg"), false, true);
    EXPECT_FALSE(history.canUndo());
}

TEST_F(UndoHistoryTest, AnOverwriteWhoseOldFileTheTrashCouldNotTakeSaysSo) {
    writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "new");
    writeFile(test::pathIn(slot, QStringLiteral("a.jpg")), "old");
    // No trash can be made where the data home should be.
    writeFile(dataHome.filePath(QStringLiteral("Trash")), "a file, not a folder");
    // The cue said so: the overwrite goes on.
    const TransferOutcome outcome = transfer(QStringLiteral("a.jpg"), false, true, true);
    ASSERT_EQ(outcome.result, TransferResult::Done);
    EXPECT_FALSE(outcome.trashed.isSet());
    EXPECT_NE(outcome.trashError, ErrorNumber::Success);
    EXPECT_TRUE(outcome.replaced);
    EXPECT_EQ(readFile(test::pathIn(slot, QStringLiteral("a.jpg"))), QByteArray("new"));

    const UndoOutcome undo = history.undoLast(platform);
    EXPECT_EQ(undo.result, UndoResult::Undone);
    EXPECT_TRUE(undo.replacedFileLost);
    EXPECT_FALSE(test::exists(test::pathIn(slot, QStringLiteral("a.jpg"))));
    EXPECT_EQ(readFile(test::pathIn(source, QStringLiteral("a.jpg"))), QByteArray("new"));
}

// The old file is still in the slot, so anything left in the trash would show it as deleted when
// it was not.
TEST_F(UndoHistoryTest, AFailedOverwriteLeavesNothingInTheTrash) {
    writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "new");
    writeFile(test::pathIn(slot, QStringLiteral("a.jpg")), "old");
    platform.failWith(Operation::CopyFile, ErrorNumber::DiskFull);
    const TransferOutcome outcome = transfer(QStringLiteral("a.jpg"), false, true);
    EXPECT_EQ(outcome.result, TransferResult::Failed);
    EXPECT_FALSE(outcome.trashed.isSet());
    EXPECT_EQ(readFile(test::pathIn(slot, QStringLiteral("a.jpg"))), QByteArray("old"));
    EXPECT_TRUE(QDir(dataHome.filePath(QStringLiteral("Trash/files"))).isEmpty());
    EXPECT_TRUE(QDir(dataHome.filePath(QStringLiteral("Trash/info"))).isEmpty());
}

// Only the file is removed and its record stays, so undo must look for the file itself. It has to
// look before it removes the new picture, or the slot would be left with neither.
TEST_F(UndoHistoryTest, AnOverwriteWhoseOldFileLeftTheTrashIsRefused) {
    writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "new");
    writeFile(test::pathIn(slot, QStringLiteral("a.jpg")), "old");
    const TransferOutcome outcome = transfer(QStringLiteral("a.jpg"), false, true);
    ASSERT_TRUE(outcome.trashed.isSet());
    ASSERT_EQ(unlink(outcome.trashed.path.data()), 0);  // the trash was emptied
    const UndoOutcome undo = history.undoLast(platform);
    EXPECT_EQ(undo.result, UndoResult::TrashedFileGone);
    EXPECT_EQ(readFile(test::pathIn(slot, QStringLiteral("a.jpg"))), QByteArray("new"));
}

// The bits have to come through three steps: into the trash, past the change that allows writing,
// and back into the slot.
TEST_F(UndoHistoryTest, AReadOnlyFileOverwrittenAndUndoneIsReadOnlyAgain) {
    writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "new");
    const FileName target = test::pathIn(slot, QStringLiteral("a.jpg"));
    writeFile(target, "old");
    ASSERT_EQ(chmod(target.data(), 0444), 0);
    const TransferOutcome outcome = transfer(QStringLiteral("a.jpg"), false, true);
    ASSERT_EQ(outcome.result, TransferResult::Done);
    ASSERT_TRUE(outcome.trashed.isSet());
    // The trash must hold the bits the file had before the overwrite, not the ones given to it for
    // writing.
    EXPECT_EQ(test::statOf(outcome.trashed.path).st_mode & 07777, 0444u);

    const UndoOutcome undo = history.undoLast(platform);
    EXPECT_EQ(undo.result, UndoResult::Undone);
    EXPECT_EQ(readFile(target), QByteArray("old"));
    EXPECT_EQ(test::statOf(target).st_mode & 07777, 0444u);
}

// The record of a file taken back out of the trash cannot be removed (a folder has its name):
// the undo is done all the same, and says what it left behind.
TEST_F(UndoHistoryTest, ARecordLeftInTheTrashIsReportedAndTheUndoStands) {
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "moving overwrite" : "overwrite");
        writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "new");
        const FileName target = test::pathIn(slot, QStringLiteral("a.jpg"));
        writeFile(target, "old");
        const TransferOutcome outcome = transfer(QStringLiteral("a.jpg"), move, true);
        ASSERT_TRUE(outcome.trashed.isSet());
        // The record is exchanged for a folder with something in it: unlink refuses a folder and
        // rmdir refuses one that is not empty, so the record cannot be removed either way.
        ASSERT_EQ(unlink(outcome.trashed.infoPath.data()), 0);
        ASSERT_TRUE(test::makeFolder(outcome.trashed.infoPath));
        ASSERT_TRUE(
            test::makeFolder(test::pathIn(outcome.trashed.infoPath, QStringLiteral("in the way"))));

        const UndoOutcome undo = history.undoLast(platform);
        EXPECT_EQ(undo.result, UndoResult::Undone);
        // The old file itself came back without trouble; the failure belongs to the tidying alone
        // and is reported there.
        EXPECT_EQ(undo.replacedFileError, ErrorNumber::Success);
        EXPECT_EQ(undo.cleanupStep, CleanupStep::RemoveTrashRecord);
        EXPECT_NE(undo.cleanupError, ErrorNumber::Success);
        EXPECT_EQ(readFile(target), QByteArray("old"));
        EXPECT_EQ(readFile(test::pathIn(source, QStringLiteral("a.jpg"))), QByteArray("new"));

        // The inner folder goes first, as rmdir takes only an empty one. Left in place, the folder
        // would still hold the record's name in the second pass.
        ASSERT_EQ(
            rmdir(test::pathIn(outcome.trashed.infoPath, QStringLiteral("in the way")).data()), 0);
        ASSERT_EQ(rmdir(outcome.trashed.infoPath.data()), 0);
        ASSERT_EQ(unlink(target.data()), 0);
        ASSERT_EQ(unlink(test::pathIn(source, QStringLiteral("a.jpg")).data()), 0);
    }
}

// The name is built from bytes, and goes into the slot, the trash and back without passing through
// text, which could not represent it. The literal is split after \x5e because a hex escape takes
// in all the hex digits that follow, and 0012 would become part of it.
TEST_F(UndoHistoryTest, AnOverwrittenNameThatIsNotUtf8ComesBackFromTheTrash) {
    // 写真0012.jpg in Shift-JIS.
    const FileName name =
        FileName::fromBytes(QByteArray("\x8e\xca\x90\x5e"
                                       "0012.jpg"));
    writeBytesAt(source.joined(name), "new");
    const FileName target = slot.joined(name);
    writeBytesAt(target, "old");
    const TransferOutcome outcome = transfer(name, false, true);
    ASSERT_EQ(outcome.result, TransferResult::Done);
    ASSERT_TRUE(outcome.replaced);
    ASSERT_TRUE(outcome.trashed.isSet());
    EXPECT_EQ(readBytesAt(outcome.trashed.path), QByteArray("old"));

    const UndoOutcome undo = history.undoLast(platform);
    EXPECT_EQ(undo.result, UndoResult::Undone);
    EXPECT_EQ(readBytesAt(target), QByteArray("old"));
    // Asked by FileName, so the bytes of the name reach the file system as they are; both the file
    // and its record must have left the trash.
    EXPECT_FALSE(platform.exists(outcome.trashed.path));
    EXPECT_FALSE(platform.exists(outcome.trashed.infoPath));
}

}  // namespace
}  // namespace zubrik
