// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/support/printers.h"
#include "ui/error_text.h"
#include "ui/status_text.h"

namespace zubrik {
namespace {

// Checks the sentences shown for a forecast, a transfer and an undo, by building outcome records
// by hand and comparing the text; no file is touched. The transfer tests start from one failed
// copy and change only the fields they are about. Reasons come from reasonText, so rewording an
// error does not break these tests, while the sentences around it are fixed here. The slot appears
// in a line by the last part of its folder, cats, and in a tooltip as the full path.
const FileName kSlot = FileName::fromText(QStringLiteral("/pictures/cats"));

// The starting point for the transfer tests. The final path is filled in even though the copy
// failed, and the cleanup fields are left at their defaults, which must add nothing to the line.
TransferOutcome failedCopy() {
    TransferOutcome outcome;
    outcome.result = TransferResult::Failed;
    outcome.error = ErrorNumber::DiskFull;
    outcome.sourcePath = FileName::fromText(QStringLiteral("/pictures/a.jpg"));
    outcome.finalPath = kSlot.joined(FileName::fromText(QStringLiteral("a.jpg")));
    return outcome;
}

// A cleanup step that failed, with its error and the bracketed text expected for it. The transfer
// and undo tests share this shape, each with its own steps.
struct TidyingText {
    const char* what;
    CleanupStep step;
    ErrorNumber error;
    QString said;  // after the line as it was
};

// What tidying up could not do follows whatever the transfer line says.
TEST(StatusText, ATransferSaysWhatItsTidyingUpLeftBehind) {
    const TransferRequest request{.sourceFolder = FileName::fromText(QStringLiteral("/pictures")),
                                  .name = FileName::fromText(QStringLiteral("a.jpg"))};
    const QString failed = QStringLiteral("a.jpg → cats: コピーに失敗しました（%1）")
                               .arg(reasonText(ErrorNumber::DiskFull));
    // Settles the line without any cleanup failure first, so that the loop below can test for
    // exactly this text plus the addition.
    EXPECT_EQ(transferStatus(request, failedCopy(), kSlot).line, failed);

    const TidyingText cases[] = {
        {"bits", CleanupStep::RestoreAttributes, ErrorNumber::PermissionDenied,
         QStringLiteral("（元のファイルの属性を戻せませんでした: %1）")
             .arg(reasonText(ErrorNumber::PermissionDenied))},
        {"trash", CleanupStep::ForgetTrashed, ErrorNumber::DeviceIo,
         QStringLiteral("（ごみ箱に元のファイルの控えが残りました: %1）")
             .arg(reasonText(ErrorNumber::DeviceIo))},
    };
    for (const TidyingText& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, because the result is overwritten further down and would
        // otherwise carry over into the next one.
        TransferOutcome outcome = failedCopy();
        outcome.cleanupStep = c.step;
        outcome.cleanupError = c.error;
        EXPECT_EQ(transferStatus(request, outcome, kSlot).line, failed + c.said);

        // Also where the line ends early.
        outcome.result = TransferResult::NumbersRanOut;
        // The disk-full error is still in the outcome, but this result has its own sentence and
        // does not quote it. The cleanup text must follow all the same.
        EXPECT_EQ(transferStatus(request, outcome, kSlot).line,
                  QStringLiteral("a.jpg → cats: 自動採番の連番超過です") + c.said);
    }
}

// Nothing sent for the same content there: said before the click and after it, a move that
// kept its source saying so.
TEST(StatusText, NothingSentForTheSameContentIsSaidSo) {
    struct Case {
        const char* what;
        bool move;
        QString line;
    };
    const Case cases[] = {
        {"copy", false,
         QStringLiteral("a.jpg → cats: 同じ内容の a.jpg があるため送りませんでした")},
        {"move", true,
         QStringLiteral("a.jpg → cats: 同じ内容の a.jpg があるため送りませんでした"
                        "（元のファイルはそのままです）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TransferRequest request{
            .sourceFolder = FileName::fromText(QStringLiteral("/pictures")),
            .name = FileName::fromText(QStringLiteral("a.jpg")),
            .move = c.move};
        TransferOutcome outcome;
        outcome.result = TransferResult::SameContent;
        outcome.sourcePath = FileName::fromText(QStringLiteral("/pictures/a.jpg"));
        outcome.finalPath = kSlot.joined(FileName::fromText(QStringLiteral("a.jpg")));
        const StatusText text = transferStatus(request, outcome, kSlot);
        EXPECT_EQ(text.line, c.line);
        EXPECT_EQ(text.detail, outcome.finalPath.shown());

        // The cue says it of the name there, whatever the clash would have done.
        for (const Clash clash : {Clash::Numbered, Clash::Replaced, Clash::NumbersRanOut}) {
            SlotForecast forecast;
            forecast.clash = clash;
            forecast.targetName = FileName::fromText(QStringLiteral("a.jpg"));
            forecast.sameContent = true;
            forecast.notSent = true;
            EXPECT_EQ(forecastDetail(1, forecast, c.move),
                      QStringLiteral("2: 同じ内容の a.jpg があるため送りません"));
        }
    }
}

TEST(StatusText, AnUndoSaysWhatItsTidyingUpLeftBehind) {
    UndoOutcome outcome;
    outcome.result = UndoResult::Undone;
    outcome.entry.finalPath = kSlot.joined(FileName::fromText(QStringLiteral("a.jpg")));
    outcome.entry.replaced = true;
    outcome.entry.trashed.path = FileName::fromText(QStringLiteral("/trash/files/a.jpg"));
    const QString undone =
        QStringLiteral("元に戻しました: cats の a.jpg を上書き前のファイルに戻しました");
    EXPECT_EQ(undoStatus(outcome).line, undone);

    const TidyingText cases[] = {
        {"record", CleanupStep::RemoveTrashRecord, ErrorNumber::PathFileAccess,
         QStringLiteral("（ごみ箱の記録を削除できませんでした: %1）")
             .arg(reasonText(ErrorNumber::PathFileAccess))},
        {"sync", CleanupStep::SyncFolder, ErrorNumber::DeviceIo,
         QStringLiteral("（戻したファイルの書き込みを確定できませんでした: %1）")
             .arg(reasonText(ErrorNumber::DeviceIo))},
    };
    for (const TidyingText& c : cases) {
        SCOPED_TRACE(c.what);
        // One outcome serves all cases here: both cleanup fields are set anew each time and
        // nothing else changes.
        outcome.cleanupStep = c.step;
        outcome.cleanupError = c.error;
        EXPECT_EQ(undoStatus(outcome).line, undone + c.said);
    }
}

// Each replace the cue tells of: whether the old file is kept, and why not.
TEST(StatusText, TheForecastTellsAReplaceThatLosesTheOldFile) {
    const FileName name = FileName::fromText(QStringLiteral("a.jpg"));
    // Slots count from 0 in the call and from 1 in the text, so 0 reads as "1:".
    EXPECT_EQ(forecastDetail(0, SlotForecast{Clash::Replaced, name, TrashCheck::Keeps}, false),
              QStringLiteral(
                  "1: 同じ名前の a.jpg を上書きします（元のファイルはごみ箱へ・元に戻せます）"));
    // The clash says that the old file will be lost, the trash check says why. Here it is lack of
    // room, below it is a trash that cannot be used, and each has its own wording.
    EXPECT_EQ(
        forecastDetail(1, SlotForecast{Clash::ReplacedNotKept, name, TrashCheck::NoRoom}, false),
        QStringLiteral("2: 同じ名前の a.jpg を上書きします（ごみ箱に入れる空き容量がないため元の"
                       "ファイルは残らず・元に戻せません）"));
    EXPECT_EQ(
        forecastDetail(2, SlotForecast{Clash::ReplacedNotKept, name, TrashCheck::NoTrash}, true),
        QStringLiteral("3: 同じ名前の a.jpg を上書きします（ごみ箱が使えないため元のファイルは"
                       "残らず・元に戻せません）"));
}

// A companion's file replaced is named as the picture's would be; one the trash cannot keep is
// never let go, so nothing is sent.
TEST(StatusText, TheForecastNamesTheCompanionsFileReplaced) {
    struct Case {
        Clash clash;
        TrashCheck trash;
        QString said;
    };
    const std::vector<Case> cases{
        {Clash::Replaced, TrashCheck::Keeps,
         QStringLiteral(
             "1: 同じ名前の a.CR2 を上書きします（元のファイルはごみ箱へ・元に戻せます）")},
        {Clash::ReplacedUnchecked, TrashCheck::Keeps,
         QStringLiteral("1: 同じ名前の a.CR2 を上書きします")},
        {Clash::ReplacedNotKept, TrashCheck::NoTrash,
         QStringLiteral("1: 同じ名前の a.CR2 はごみ箱が使えないため残せません（上書きせず・送れ"
                        "ません）")},
    };
    for (const Case& c : cases) {
        SlotForecast forecast;
        forecast.clash = c.clash;
        forecast.targetName = FileName::fromText(QStringLiteral("a.jpg"));
        forecast.trash = c.trash;
        forecast.replacedCompanion = FileName::fromText(QStringLiteral("a.CR2"));
        EXPECT_EQ(forecastDetail(0, forecast, false), c.said);
    }
}

// Until the trash has been looked at, the cue says the replace and nothing of the old file.
TEST(StatusText, AReplaceNotYetLookedAtPromisesNothing) {
    const FileName name = FileName::fromText(QStringLiteral("a.jpg"));
    // No trash check is given, and the sentence stops after the replace: neither kept nor lost may
    // be claimed yet.
    EXPECT_EQ(forecastDetail(4, SlotForecast{Clash::ReplacedUnchecked, name}, false),
              QStringLiteral("5: 同じ名前の a.jpg を上書きします"));
    SlotForecast same{Clash::ReplacedUnchecked, name};
    // Equal content is a separate remark added at the end; it does not take the place of the
    // replace warning.
    same.sameContent = true;
    EXPECT_EQ(forecastDetail(0, same, false),
              QStringLiteral("1: 同じ名前の a.jpg を上書きします・同じ内容のファイルがあります"));
}

// The line keeps its short mark; its tooltip says in full that the old file is gone.
TEST(StatusText, AReplaceTheTrashCouldNotTakeIsToldInFull) {
    const TransferRequest request{.sourceFolder = FileName::fromText(QStringLiteral("/pictures")),
                                  .name = FileName::fromText(QStringLiteral("a.jpg"))};
    TransferOutcome outcome = failedCopy();
    // Turns the failed copy into a finished replace whose old file could not be put in the trash:
    // the copy's own error is cleared, and the disk-full reason moves to trashError.
    outcome.result = TransferResult::Done;
    outcome.error = ErrorNumber::Success;
    outcome.created.exists = true;
    outcome.replaced = true;
    outcome.trashError = ErrorNumber::DiskFull;
    const StatusText lost = transferStatus(request, outcome, kSlot);
    EXPECT_TRUE(lost.line.contains(QStringLiteral("ごみ箱に入れられませんでした")))
        << lost.line.toStdString();
    EXPECT_EQ(
        lost.detail,
        QStringLiteral("/pictures/cats/a.jpg\n上書きされた元のファイルはごみ箱に入れられなかった"
                       "ため残っていません。元に戻せません（%1）")
            .arg(reasonText(ErrorNumber::DiskFull)));

    // Once a trash path is known the old file counts as kept. The tooltip drops to the bare path
    // although trashError is still set, so the path decides and not the error.
    outcome.trashed.path =
        FileName::fromText(QStringLiteral("/home/u/.local/share/Trash/files/a.jpg"));
    EXPECT_EQ(transferStatus(request, outcome, kSlot).detail,
              QStringLiteral("/pictures/cats/a.jpg"));
}

// An overwrite stopped because the trash could not keep the old file: the line says the old
// file was not replaced, its tooltip why the trash could not take it.
TEST(StatusText, AnOverwriteStoppedForTheTrashSaysWhy) {
    const TransferRequest request{.sourceFolder = FileName::fromText(QStringLiteral("/pictures")),
                                  .name = FileName::fromText(QStringLiteral("a.jpg"))};
    TransferOutcome outcome = failedCopy();
    outcome.error = ErrorNumber::OldFileNotKept;
    outcome.trashError = ErrorNumber::DiskFull;
    const StatusText stopped = transferStatus(request, outcome, kSlot);
    EXPECT_EQ(stopped.line,
              QStringLiteral("a.jpg → cats: "
                             "コピーに失敗しました（元のファイルをごみ箱に残せないため上書きを中止"
                             "しました）"));
    EXPECT_EQ(stopped.detail,
              QStringLiteral("/pictures/cats/a.jpg\nごみ箱に入れられなかった理由: %1")
                  .arg(reasonText(ErrorNumber::DiskFull)));
}

struct SentCase {
    const char* what;
    std::vector<SentTo> sent;
    QString detail;
};

// A mark says only the slots' numbers; its tooltip names the folders the picture went to.
TEST(StatusText, AMarksDetailNamesTheFoldersThePictureWentTo) {
    const FileName cats = FileName::fromText(QStringLiteral("/pictures/cats"));
    const FileName dogs = FileName::fromText(QStringLiteral("/pictures/dogs/"));
    const FileName root = FileName::fromText(QStringLiteral("/"));
    const SentCase cases[] = {
        {"nowhere", {}, QString()},
        {"one slot", {{0, cats}}, QStringLiteral("1: cats（/pictures/cats）")},
        {"in the slots' order, whenever sent",
         {{2, dogs}, {0, cats}},
         QStringLiteral("1: cats（/pictures/cats）\n3: dogs（/pictures/dogs）")},
        {"twice to one folder: once",
         {{0, cats}, {0, cats}},
         QStringLiteral("1: cats（/pictures/cats）")},
        {"a slot whose folder changed in between: both",
         {{0, cats}, {0, dogs}},
         QStringLiteral("1: cats（/pictures/cats）\n1: dogs（/pictures/dogs）")},
        {"a root shown whole", {{4, root}}, QStringLiteral("5: /（/）")},
        {"with what went beside it",
         {{0, cats, QStringLiteral(" + CR2, XMP")}},
         QStringLiteral("1: cats（/pictures/cats） + CR2, XMP")},
    };
    for (const SentCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sentToDetail(c.sent), c.detail);
    }
}

}  // namespace
}  // namespace zubrik
