// SPDX-License-Identifier: MIT
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "sorting/sorting_session.h"
#include "tests/support/gate.h"
#include "tests/support/killed_run.h"
#include "tests/support/recording_platform.h"
#include "tests/support/seam.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace zubrik {
namespace {

using test::readFile;
using test::SentPicture;
using test::someBytes;
using test::writeFile;

class SessionTest : public ::testing::Test {
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests can count on both
    // folders being there.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        source = test::pathIn(root, QStringLiteral("source"));
        slotFolder = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(source));
        ASSERT_TRUE(test::makeFolder(slotFolder));
        // The folder has to exist by now, as the session starts to read it. Slots 0, 2, 3 and 4
        // stay without a folder, which the forecast test relies on.
        session.destinations().setFolder(1, slotFolder);
    }

    // Reads the folder anew at each call, sorted by name. After a move the files below the moved
    // one therefore come up by one line.
    QStringList listed() const {
        return QDir(root.filePath(QStringLiteral("source"))).entryList(QDir::Files, QDir::Name);
    }

    // Transfers the file on the line as the window does, the list as it stands now, and waits
    // for its outcome.
    SentPicture transferLine(int slot, int line) {
        const QStringList names = listed();
        TransferSubject subject;
        subject.sourceFolder = source;
        subject.name = FileName::fromText(names.value(line));
        subject.selectedLine = line;
        subject.lineCount = static_cast<int>(names.size());
        SentPicture sent = test::Seam::transfer(session, slot, subject);
        EXPECT_TRUE(sent.ended);
        return sent;
    }

    // Members are destroyed in reverse order: the session goes first, then the platform it was
    // built on, and the temporary folder is removed last.
    QTemporaryDir root;
    FileName source;
    FileName slotFolder;
    RecordingPlatform platform;
    SortingSession session{platform};
};

// Each option says when it switches, once, and not when it is set as it already is.
TEST_F(SessionTest, EachOptionSaysWhenItSwitches) {
    struct Switch {
        const char* what;
        std::function<void(bool)> set;
        std::function<bool()> get;
    };
    const std::vector<Switch> options = {
        {"move", [this](bool on) { session.setMove(on); }, [this] { return session.move(); }},
        {"overwrite", [this](bool on) { session.setOverwrite(on); },
         [this] { return session.overwrite(); }},
        {"companions", [this](bool on) { session.setWithCompanions(on); },
         [this] { return session.withCompanions(); }},
    };
    for (const Switch& option : options) {
        SCOPED_TRACE(option.what);
        QSignalSpy changed(&session, &SortingSession::optionsChanged);
        EXPECT_FALSE(option.get());
        option.set(false);
        EXPECT_EQ(changed.count(), 0);
        option.set(true);
        EXPECT_TRUE(option.get());
        EXPECT_EQ(changed.count(), 1);
        option.set(true);
        EXPECT_EQ(changed.count(), 1);
        option.set(false);
        EXPECT_FALSE(option.get());
        EXPECT_EQ(changed.count(), 2);
    }
}

// One row of the options table: the two switches, the name the picture should have in the slot
// folder, and whether it is still in the source folder afterwards.
struct OptionsCase {
    const char* what = "";
    bool move = false;
    bool overwrite = false;
    // Expected:
    QString finalName{};
    bool sourceStays = true;
};

// Test output prints the parameter through this. It is found by argument type, so it has to stay
// in the namespace of the struct.
std::ostream& operator<<(std::ostream& out, const OptionsCase& c) { return out << c.what; }

class SessionOptionsTest : public SessionTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(SessionOptionsTest, TheOptionsDecideWhatTheTransferDoes) {
    const OptionsCase& c = GetParam();
    const QByteArray picture = someBytes(2000, 1);
    const QByteArray there = someBytes(1500, 2);
    writeFile(test::pathIn(source, QStringLiteral("photo.jpg")), picture);
    writeFile(test::pathIn(slotFolder, QStringLiteral("photo.jpg")), there);
    session.setMove(c.move);
    session.setOverwrite(c.overwrite);

    const SentPicture done = transferLine(1, 0);

    EXPECT_EQ(done.outcome.result, TransferResult::Done);
    EXPECT_EQ(done.request.move, c.move);
    EXPECT_EQ(done.outcome.finalPath.toStdString(),
              test::pathIn(slotFolder, c.finalName).toStdString());
    EXPECT_EQ(readFile(test::pathIn(slotFolder, c.finalName)), picture);
    if (!c.overwrite) {
        EXPECT_EQ(readFile(test::pathIn(slotFolder, QStringLiteral("photo.jpg"))), there);
    }
    EXPECT_EQ(test::exists(test::pathIn(source, QStringLiteral("photo.jpg"))), c.sourceStays);
    EXPECT_TRUE(session.canUndo());
}

// photo.jpg is taken and has no digits, so numbering gives photo0000.jpg, while overwriting keeps
// photo.jpg. The last column is the reverse of the move switch.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionOptionsTest,
    ::testing::Values(
        OptionsCase{"copy, numbering", false, false, QStringLiteral("photo0000.jpg"), true},
        OptionsCase{"move, numbering", true, false, QStringLiteral("photo0000.jpg"), false},
        OptionsCase{"copy, overwriting", false, true, QStringLiteral("photo.jpg"), true},
        OptionsCase{"move, overwriting", true, true, QStringLiteral("photo.jpg"), false}));

// One transfer in a row of them. The selected line counts from 0 in the list as the steps before
// have left it.
struct Step {
    bool move = false;
    int selectedLine = 0;
    int expectedLine = 0;  // the remembered line afterwards
};

// The files are made before the first step, and startLine is what the session remembers at that
// moment.
struct LineCase {
    const char* what = "";
    int files = 0;
    int startLine = 0;
    std::vector<Step> steps{};
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.what; }

class SessionLineTest : public SessionTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SessionLineTest, TheRememberedLineFollowsTheTransfers) {
    const LineCase& c = GetParam();
    for (int i = 0; i < c.files; ++i) {
        writeFile(test::pathIn(source, QStringLiteral("f%1.jpg").arg(i)), someBytes(100, i));
    }
    session.setNowListIndex(c.startLine);
    int stepNumber = 0;
    for (const Step& step : c.steps) {
        session.setMove(step.move);
        const SentPicture done = transferLine(1, step.selectedLine);
        ASSERT_EQ(done.outcome.result, TransferResult::Done) << stepNumber;
        EXPECT_EQ(done.lineToSelect, step.expectedLine) << stepNumber;
        EXPECT_EQ(session.nowListIndex(), step.expectedLine) << stepNumber;
        ++stepNumber;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionLineTest,
    ::testing::Values(
        LineCase{"copies go down the list", 3, 0, {{false, 0, 1}, {false, 1, 2}}},
        LineCase{"a copy on the last line stays there", 3, 0, {{false, 2, 2}}},
        LineCase{"a copy of a line clicked further down goes on from it", 5, 0, {{false, 3, 4}}},
        LineCase{"moves keep the first line", 3, 0, {{true, 0, 0}, {true, 0, 0}, {true, 0, 0}}},
        LineCase{"a move further down jumps back to the remembered line", 5, 1, {{true, 3, 1}}},
        LineCase{"a move after copies keeps the line after the last copy",
                 5,
                 0,
                 {{false, 0, 1}, {false, 1, 2}, {true, 2, 2}, {true, 2, 2}}},
        LineCase{"a remembered line past a shorter list is kept", 2, 4, {{true, 0, 4}}}));

TEST_F(SessionTest, AFailedCopyMovesOnAsWell) {
    writeFile(test::pathIn(source, QStringLiteral("a.jpg")), someBytes(100, 1));
    writeFile(test::pathIn(source, QStringLiteral("b.jpg")), someBytes(100, 2));
    platform.failWith(Operation::CopyFile, ErrorNumber::DiskFull);
    const SentPicture done = transferLine(1, 0);
    EXPECT_EQ(done.outcome.result, TransferResult::Failed);
    EXPECT_EQ(done.outcome.error, ErrorNumber::DiskFull);
    EXPECT_EQ(session.nowListIndex(), 1);
    EXPECT_FALSE(session.canUndo());  // nothing was made
}

// The target's attributes are given before the copy, which goes on when they cannot be; the
// outcome says so, for the window's message.
TEST_F(SessionTest, TheAttributeMessageComesBeforeTheCopy) {
    writeFile(test::pathIn(source, QStringLiteral("photo.jpg")), someBytes(100, 1));
    writeFile(test::pathIn(slotFolder, QStringLiteral("photo.jpg")), someBytes(100, 2));
    session.setOverwrite(true);
    platform.failWith(Operation::ClearAttributes, ErrorNumber::PermissionDenied);
    std::mutex mutex;
    int copiesBeforeClearing = -1;
    platform.beforeOperation = [&](Operation operation, const FileName&) {
        const std::lock_guard lock(mutex);
        if (operation == Operation::ClearAttributes && copiesBeforeClearing < 0) {
            copiesBeforeClearing = platform.calls(Operation::CopyFile);
        }
    };
    TransferSubject subject{source, FileName::fromText(QStringLiteral("photo.jpg")), 0, 1};
    const SentPicture done = test::Seam::transfer(session, 1, subject);
    platform.beforeOperation = nullptr;
    ASSERT_TRUE(done.ended);
    EXPECT_EQ(copiesBeforeClearing, 0);
    EXPECT_TRUE(done.outcome.attributesNotCleared);
    EXPECT_EQ(done.outcome.result, TransferResult::Done);
    EXPECT_EQ(platform.calls(Operation::CopyFile), 1);
}

struct UndoCase {
    const char* what = "";
    bool move = false;
};

std::ostream& operator<<(std::ostream& out, const UndoCase& c) { return out << c.what; }

class SessionUndoTest : public SessionTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(SessionUndoTest, UndoPutsTheFolderBackAsItWas) {
    const UndoCase& c = GetParam();
    const QByteArray picture = someBytes(800, 3);
    writeFile(test::pathIn(source, QStringLiteral("photo.jpg")), picture);
    session.setMove(c.move);
    const SentPicture done = transferLine(1, 0);
    ASSERT_EQ(done.outcome.result, TransferResult::Done);
    ASSERT_TRUE(session.canUndo());

    const std::optional<UndoOutcome> undone = test::Seam::undo(session);
    ASSERT_TRUE(undone.has_value());
    EXPECT_EQ(undone->result, UndoResult::Undone);
    EXPECT_EQ(undone->entry.name.toStdString(), "photo.jpg");
    EXPECT_EQ(undone->entry.sourceFolder.toStdString(), source.toStdString());
    EXPECT_EQ(readFile(test::pathIn(source, QStringLiteral("photo.jpg"))), picture);
    EXPECT_FALSE(test::exists(test::pathIn(slotFolder, QStringLiteral("photo.jpg"))));
    EXPECT_FALSE(session.canUndo());
    EXPECT_EQ(session.queueUndo(), UndoStep::Nothing);
}

INSTANTIATE_TEST_SUITE_P(Table, SessionUndoTest,
                         ::testing::Values(UndoCase{"a copy", false}, UndoCase{"a move", true}));

// The clash and the name expected from the forecast, which the transfer must then bear out.
struct ForecastCase {
    const char* what = "";
    bool overwrite = false;
    Clash clash = Clash::None;
    QString targetName{};
};

std::ostream& operator<<(std::ostream& out, const ForecastCase& c) { return out << c.what; }

class SessionForecastTest : public SessionTest,
                            public ::testing::WithParamInterface<ForecastCase> {};

TEST_P(SessionForecastTest, TheForecastNamesWhatTheTransferThenMakes) {
    const ForecastCase& c = GetParam();
    const QByteArray picture = someBytes(900, 4);
    writeFile(test::pathIn(source, QStringLiteral("photo.jpg")), picture);
    writeFile(test::pathIn(slotFolder, QStringLiteral("photo.jpg")), someBytes(700, 5));
    writeFile(test::pathIn(slotFolder, QStringLiteral("photo0000.jpg")), someBytes(700, 6));
    session.setOverwrite(c.overwrite);
    // The slot's folder is watched: the names written after it was chosen are read again.
    const FileName photo = FileName::fromText(QStringLiteral("photo.jpg"));
    QElapsedTimer waited;
    waited.start();
    const auto caughtUp = [&] {
        const SlotForecast now = session.forecast(source, photo)[1];
        return now.clash == c.clash && now.targetName == FileName::fromText(c.targetName);
    };
    while (!caughtUp() && waited.elapsed() < 10000) QTest::qWait(5);

    const SlotForecasts forecasts = session.forecast(source, photo);
    EXPECT_EQ(forecasts[1].clash, c.clash);
    EXPECT_EQ(forecasts[1].targetName.toStdString(), c.targetName.toStdString());
    for (const int empty : {0, 2, 3, 4}) {
        EXPECT_EQ(forecasts[static_cast<std::size_t>(empty)].clash, Clash::None) << empty;
    }

    const SentPicture done = transferLine(1, 0);
    ASSERT_EQ(done.outcome.result, TransferResult::Done);
    EXPECT_EQ(done.outcome.finalPath.toStdString(),
              test::pathIn(slotFolder, c.targetName).toStdString());
    EXPECT_EQ(done.outcome.replaced, c.clash == Clash::Replaced);
    EXPECT_EQ(readFile(done.outcome.finalPath), picture);
}

// photo.jpg and photo0000.jpg are taken, so numbering arrives at photo0001.jpg; overwriting keeps
// photo.jpg and counts as replaced.
INSTANTIATE_TEST_SUITE_P(Table, SessionForecastTest,
                         ::testing::Values(ForecastCase{"numbered", false, Clash::Numbered,
                                                        QStringLiteral("photo0001.jpg")},
                                           ForecastCase{"replaced", true, Clash::Replaced,
                                                        QStringLiteral("photo.jpg")}));

struct CompanionCueCase {
    const char* what = "";
    bool companions = false;
    QStringList inSource{};  // beside photo.jpg
    QStringList inSlot{};
    // Expected:
    Clash clash = Clash::None;
    QString targetName{};
};

std::ostream& operator<<(std::ostream& out, const CompanionCueCase& c) { return out << c.what; }

class SessionCompanionCueTest : public SessionTest,
                                public ::testing::WithParamInterface<CompanionCueCase> {};

// With the companions on, the cue names the number that is free for all of them: the one the
// transfer then takes.
TEST_P(SessionCompanionCueTest, TheCueCountsTheCompanionsNames) {
    const CompanionCueCase& c = GetParam();
    writeFile(test::pathIn(source, QStringLiteral("photo.jpg")), someBytes(900, 4));
    for (const QString& name : c.inSource) writeFile(test::pathIn(source, name), "companion");
    for (const QString& name : c.inSlot) writeFile(test::pathIn(slotFolder, name), "taken");
    session.setWithCompanions(c.companions);
    const FileName photo = FileName::fromText(QStringLiteral("photo.jpg"));
    session.lookAhead(source, {photo});
    QElapsedTimer waited;
    waited.start();
    const auto caughtUp = [&] {
        const SlotForecast now = session.forecast(source, photo)[1];
        return now.clash == c.clash && now.targetName == FileName::fromText(c.targetName);
    };
    while (!caughtUp() && waited.elapsed() < 10000) QTest::qWait(5);

    const SlotForecast cue = session.forecast(source, photo)[1];
    EXPECT_EQ(cue.clash, c.clash);
    EXPECT_EQ(cue.targetName.toStdString(), c.targetName.toStdString());
    const SentPicture done = transferLine(1, static_cast<int>(listed().indexOf("photo.jpg")));
    ASSERT_EQ(done.outcome.result, TransferResult::Done);
    EXPECT_EQ(done.outcome.finalPath.toStdString(),
              test::pathIn(slotFolder, c.targetName).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Table, SessionCompanionCueTest,
                         ::testing::Values(CompanionCueCase{"a companion's name taken",
                                                            true,
                                                            {"photo.CR2"},
                                                            {"photo.CR2"},
                                                            Clash::Numbered,
                                                            "photo0000.jpg"},
                                           CompanionCueCase{"a sidecar's name taken",
                                                            true,
                                                            {"photo.NEF", "photo.jpg.xmp"},
                                                            {"photo.jpg", "photo0000.jpg.xmp"},
                                                            Clash::Numbered,
                                                            "photo0001.jpg"},
                                           CompanionCueCase{"the option off",
                                                            false,
                                                            {"photo.CR2"},
                                                            {"photo.CR2"},
                                                            Clash::None,
                                                            "photo.jpg"}));

struct CompanionReplaceCase {
    const char* what = "";
    QStringList inSource{};  // beside photo.jpg
    QStringList inSlot{};
    // Expected:
    Clash clash = Clash::None;
    QString replacedCompanion{};  // empty: the clash, if any, is the picture's
    bool noTrash = false;         // the trash can keep nothing
    TransferResult result = TransferResult::Done;
};

std::ostream& operator<<(std::ostream& out, const CompanionReplaceCase& c) { return out << c.what; }

class SessionCompanionReplaceCueTest : public SessionTest,
                                       public ::testing::WithParamInterface<CompanionReplaceCase> {
};

// With overwrite on, the picture keeps its name and so do its companions: one whose name is
// taken there is replaced, and the cue says so, naming it, though the picture's name is free.
TEST_P(SessionCompanionReplaceCueTest, TheCueNamesACompanionsFileReplaced) {
    const CompanionReplaceCase& c = GetParam();
    writeFile(test::pathIn(source, QStringLiteral("photo.jpg")), someBytes(900, 4));
    for (const QString& name : c.inSource) writeFile(test::pathIn(source, name), "companion");
    for (const QString& name : c.inSlot) writeFile(test::pathIn(slotFolder, name), "taken");
    if (c.noTrash) {
        platform.failWith(Operation::CanKeepInTrash, ErrorNumber::PermissionDenied);
        platform.failWith(Operation::KeepInTrash, ErrorNumber::PermissionDenied);
    }
    session.setWithCompanions(true);
    session.setOverwrite(true);
    const FileName photo = FileName::fromText(QStringLiteral("photo.jpg"));
    session.lookAhead(source, {photo});
    ASSERT_TRUE(test::waitUntil([&] {
        (void)session.forecast(source, photo);
        return session.idle();
    }));

    const SlotForecast cue = session.forecast(source, photo)[1];
    EXPECT_EQ(cue.clash, c.clash);
    EXPECT_EQ(cue.targetName, photo);
    EXPECT_EQ(cue.replacedCompanion.toStdString(),
              FileName::fromText(c.replacedCompanion).toStdString());
    const SentPicture done = transferLine(1, static_cast<int>(listed().indexOf("photo.jpg")));
    ASSERT_EQ(done.outcome.result, c.result);
    if (c.result != TransferResult::Done) {
        // The companion's file there is never let go: nothing of the group was sent.
        EXPECT_EQ(readFile(test::pathIn(slotFolder, c.replacedCompanion)), "taken");
        EXPECT_FALSE(test::exists(test::pathIn(slotFolder, QStringLiteral("photo.jpg"))));
    }
    for (const CompanionOutcome& companion : done.outcome.companions) {
        EXPECT_EQ(companion.replaced, c.inSlot.contains(companion.finalPath.lastPart().shown()))
            << companion.finalPath.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionCompanionReplaceCueTest,
    ::testing::Values(
        CompanionReplaceCase{
            "a RAW file's name taken", {"photo.CR2"}, {"photo.CR2"}, Clash::Replaced, "photo.CR2"},
        CompanionReplaceCase{"a sidecar's name taken",
                             {"photo.CR2", "photo.jpg.xmp"},
                             {"photo.jpg.xmp"},
                             Clash::Replaced,
                             "photo.jpg.xmp"},
        CompanionReplaceCase{"the picture's name taken as well",
                             {"photo.CR2"},
                             {"photo.jpg", "photo.CR2"},
                             Clash::Replaced,
                             ""},
        CompanionReplaceCase{"only another picture's companion there",
                             {"photo.CR2"},
                             {"other.CR2"},
                             Clash::None,
                             ""},
        CompanionReplaceCase{"a RAW file's name taken, the trash keeping nothing",
                             {"photo.CR2"},
                             {"photo.CR2"},
                             Clash::ReplacedNotKept,
                             "photo.CR2",
                             true,
                             TransferResult::Failed}));

struct HeldCompanionCase {
    const char* what = "";
    QString companion{};  // beside both pictures
    // Expected for the second picture, the first one's transfer waiting:
    QString targetName{};
};

std::ostream& operator<<(std::ostream& out, const HeldCompanionCase& c) { return out << c.what; }

class SessionHeldCompanionTest : public SessionTest,
                                 public ::testing::WithParamInterface<HeldCompanionCase> {};

// A queued transfer holds its companions' names in the slot as well as its picture's: the cue
// of a picture asked after it that shares a companion's name numbers it, as the click will.
TEST_P(SessionHeldCompanionTest, AQueuedTransferHoldsItsCompanionsNames) {
    const HeldCompanionCase& c = GetParam();
    const FileName first = test::pathIn(source, QStringLiteral("photo.jpg"));
    writeFile(first, someBytes(3000, 1));
    writeFile(test::pathIn(source, QStringLiteral("photo.png")), someBytes(3000, 2));
    writeFile(test::pathIn(source, c.companion), "companion");
    session.setWithCompanions(true);
    const FileName png = FileName::fromText(QStringLiteral("photo.png"));
    session.lookAhead(source, {png});
    ASSERT_TRUE(test::waitUntil([&] { return session.idle(); }));
    ASSERT_EQ(session.forecast(source, png)[1].clash, Clash::None);

    test::Gate gate;
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (operation == Operation::SourceOpened && path == first) gate.pass();
    };
    TransferSubject subject;
    subject.sourceFolder = source;
    subject.name = FileName::fromText(QStringLiteral("photo.jpg"));
    subject.selectedLine = 0;
    subject.lineCount = 3;
    session.queueTransfer(1, subject);
    ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));

    const SlotForecast cue = session.forecast(source, png)[1];
    gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return session.idle(); }));
    platform.beforeOperation = nullptr;
    EXPECT_EQ(cue.clash, Clash::Numbered);
    EXPECT_EQ(cue.targetName.toStdString(), FileName::fromText(c.targetName).toStdString());
    // Once it is done its companion's name is taken in the slot for real.
    const SlotForecast after = session.forecast(source, png)[1];
    EXPECT_EQ(after.clash, Clash::Numbered);
    EXPECT_EQ(after.targetName.toStdString(), FileName::fromText(c.targetName).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionHeldCompanionTest,
    ::testing::Values(HeldCompanionCase{"a RAW file", "photo.CR2", "photo0000.png"},
                      HeldCompanionCase{"a sidecar", "photo.xmp", "photo0000.png"}));

// A replace of ours puts another file under the name: what the cue learned of the file there
// before is not told of the new one, even before the folder's watch reads it again.
TEST_F(SessionTest, TheFileOurOwnReplacePutThereIsLookedAtAgain) {
    writeFile(test::pathIn(source, QStringLiteral("photo.jpg")), someBytes(900, 7));
    const FileName there = test::pathIn(slotFolder, QStringLiteral("photo.jpg"));
    writeFile(there, someBytes(700, 8));
    session.setOverwrite(true);
    const FileName photo = FileName::fromText(QStringLiteral("photo.jpg"));
    // Either answer shows that the file there has been looked at; until then the forecast says
    // ReplacedUnchecked.
    const auto lookedAt = [&] {
        const Clash clash = session.forecast(source, photo)[1].clash;
        return clash == Clash::Replaced || clash == Clash::ReplacedNotKept;
    };
    // The old file must have been looked at before the transfer, or there would be no earlier
    // finding to drop.
    ASSERT_TRUE(test::waitUntil(lookedAt));
    const int looks = platform.calls(Operation::IsSameFile, there);

    // In copy mode the picture stays, and its name there is now our copy.
    ASSERT_EQ(transferLine(1, 0).outcome.result, TransferResult::Done);
    // The transfer itself may ask about this path. Its calls are counted apart, so they cannot
    // pass for the new look: with 1 before and 1 by the transfer, the last check wants at least 3.
    const int transferLooks = platform.calls(Operation::IsSameFile, there) - looks;
    // Asked right after the transfer with no wait between, so the old finding would still show
    // here if it were kept.
    EXPECT_EQ(session.forecast(source, photo)[1].clash, Clash::ReplacedUnchecked);
    EXPECT_FALSE(session.idle());
    ASSERT_TRUE(test::waitUntil(lookedAt));
    EXPECT_GE(platform.calls(Operation::IsSameFile, there), looks + transferLooks + 1);
}

// A slot folder chosen on a slow volume holds nothing up: what a killed run left there is
// cleared, its watch set and its names read on the worker, in that order, so that the
// placeholder the run left under a picture's name does not show as taken.
TEST(SessionSlotTest, AChosenSlotFolderIsClearedAndReadOnTheWorker) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const FileName source = test::pathIn(root, QStringLiteral("source"));
    const FileName slot = test::pathIn(root, QStringLiteral("slot"));
    ASSERT_TRUE(test::makeFolder(source) && test::makeFolder(slot));
    writeFile(test::pathIn(source, QStringLiteral("p.jpg")), "picture");
    // Left there before the session exists, so that the clearing finds it when the folder is
    // chosen.
    const FileName placeholder = test::leaveKilledRunsClaim(slot, QStringLiteral("p.jpg"));

    RecordingPlatform platform;
    QThread* const gui = QThread::currentThread();
    std::mutex mutex;
    // Filled under the mutex from the hook and read only once the session is idle.
    std::vector<Operation> onWorker;
    std::atomic<int> onGuiThread = 0;
    test::Gate names;
    // Set before the session is built, so no operation on the folder goes unseen. Only the
    // clearing and the reading of the slot folder itself are noted; the rest goes straight on.
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (path != slot ||
            (operation != Operation::RemoveLeftovers && operation != Operation::NamesIn)) {
            return;
        }
        // Counts the call and leaves without passing the gate: this thread is the one that opens
        // it, so waiting there would hang the test.
        if (QThread::currentThread() == gui) {
            ++onGuiThread;
            return;
        }
        {
            // The inner block lets go of the lock before the gate, so it is not held while the
            // worker waits.
            const std::lock_guard lock(mutex);
            onWorker.push_back(operation);
        }
        if (operation == Operation::NamesIn) names.pass();
    };
    // Declared after all that the hook captures, so the session is destroyed while those are still
    // alive.
    SortingSession session{platform};
    session.destinations().setFolder(0, slot);
    ASSERT_TRUE(test::waitUntil([&] { return names.reached(); }));
    // The worker stands at the gate in the middle of the reading, yet this thread has come back
    // from setFolder and goes on.
    EXPECT_FALSE(session.idle());
    names.open();
    ASSERT_TRUE(test::waitUntil([&] { return session.idle(); }));
    // Taken away only when the session is idle, as the worker could otherwise be calling it.
    platform.beforeOperation = nullptr;

    EXPECT_EQ(onGuiThread, 0);
    EXPECT_EQ(onWorker, (std::vector<Operation>{Operation::RemoveLeftovers, Operation::NamesIn}));
    EXPECT_FALSE(test::exists(placeholder));
    // The reading came after the clearing, so the name p.jpg is free again.
    EXPECT_EQ(session.forecast(source, FileName::fromText("p.jpg"))[0].clash, Clash::None);
}

// What the cue knows of a slot folder comes from its reading alone: a folder that could not be
// read shows no cue, and on a volume that keeps letter case "A.jpg" is free beside "a.jpg".
// Nothing is looked up on the window's thread (a failing card would hold it at each look).
TEST_F(SessionTest, TheCueKnowsOnlyWhatTheReadingOfTheSlotFolderSaid) {
    writeFile(test::pathIn(slotFolder, QStringLiteral("a.jpg")), "there");
    writeFile(test::pathIn(slotFolder, QStringLiteral("b.jpg")), "there");
    QThread* const gui = QThread::currentThread();
    std::atomic<int> lookedOnGuiThread = 0;
    platform.beforeOperation = [&](Operation operation, const FileName&) {
        if (operation == Operation::Exists && QThread::currentThread() == gui) ++lookedOnGuiThread;
    };
    ASSERT_TRUE(test::waitUntil([&] { return session.idle(); }));
    // Overwriting is off here, so a name known to be taken shows as Numbered and any other as
    // None.
    const auto clashOf = [&](const char* name) {
        return session.forecast(source, FileName::fromText(QString::fromLatin1(name)))[1].clash;
    };
    EXPECT_EQ(clashOf("a.jpg"), Clash::Numbered);
    EXPECT_EQ(clashOf("A.jpg"), Clash::None);

    // Read again for a file come from outside, and refused this time: the names read before
    // no longer count.
    platform.failWith(Operation::NamesIn, ErrorNumber::PermissionDenied);
    writeFile(test::pathIn(slotFolder, QStringLiteral("c.jpg")), "there");
    // Being idle is not enough, as it may hold before the watch has noticed c.jpg. The first
    // reading came from choosing the folder, so a count of 2 shows that the refused one has taken
    // place.
    ASSERT_TRUE(test::waitUntil(
        [&] { return session.idle() && platform.calls(Operation::NamesIn, slotFolder) >= 2; }));
    EXPECT_EQ(clashOf("b.jpg"), Clash::None);
    EXPECT_EQ(clashOf("c.jpg"), Clash::None);
    // The hook refers to locals of this test, and the platform outlives them.
    platform.beforeOperation = nullptr;
    EXPECT_EQ(lookedOnGuiThread, 0);
}

// How a queued transfer ends without leaving a file under the name its cue gave it.
enum class EndWithoutFile {
    Failed,          // the copy failed
    Stopped,         // dropped by a stop while it waited
    UndoneWaiting,   // taken back by an undo before it started
    UndoneAfterRun,  // taken back by an undo once it had run
};

struct ReleaseCase {
    const char* what = "";
    EndWithoutFile end = EndWithoutFile::Failed;
};

std::ostream& operator<<(std::ostream& out, const ReleaseCase& c) { return out << c.what; }

class SessionReleaseTest : public SessionTest, public ::testing::WithParamInterface<ReleaseCase> {};

// A queued transfer holds its name in the slot's folder until it ends; however it ends without
// a file there, the name is free again for the next picture's cue. The folder is not watched,
// so only the session's own bookkeeping can free it.
TEST_P(SessionReleaseTest, ANameHeldForAQueuedTransferIsFreeOnceItEndsWithoutAFile) {
    const ReleaseCase& c = GetParam();
    const FileName unwatched = test::pathIn(root, QStringLiteral("unwatched"));
    ASSERT_TRUE(test::makeFolder(unwatched));
    platform.failWith(Operation::WatchFolder, ErrorNumber::PermissionDenied);
    session.destinations().setFolder(2, unwatched);
    writeFile(test::pathIn(source, QStringLiteral("held.jpg")), someBytes(3000, 1));
    writeFile(test::pathIn(source, QStringLiteral("p.jpg")), someBytes(3000, 2));
    ASSERT_TRUE(test::waitUntil([&] { return session.idle(); }));
    const FileName p = FileName::fromText(QStringLiteral("p.jpg"));
    const FileName heldName = FileName::fromText(QStringLiteral("held.jpg"));
    ASSERT_EQ(session.forecast(source, p)[2].clash, Clash::None);

    const auto queue = [&](const FileName& name) {
        TransferSubject subject;
        subject.sourceFolder = source;
        subject.name = name;
        subject.selectedLine = 0;
        subject.lineCount = 2;
        session.queueTransfer(2, subject);
    };
    test::Gate gate;
    const FileName held = test::pathIn(source, QStringLiteral("held.jpg"));
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (operation == Operation::SourceOpened && path == held) gate.pass();
    };
    switch (c.end) {
        case EndWithoutFile::Failed:
            platform.failWith(Operation::CopyFile, ErrorNumber::DiskFull);
            queue(p);
            break;
        case EndWithoutFile::Stopped:
            queue(heldName);
            queue(p);
            ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));
            EXPECT_EQ(session.forecast(source, p)[2].clash, Clash::Numbered);
            ASSERT_EQ(session.cancelTransfers().size(), 1u);
            break;
        case EndWithoutFile::UndoneWaiting:
            queue(heldName);
            queue(p);
            ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));
            EXPECT_EQ(session.forecast(source, p)[2].clash, Clash::Numbered);
            ASSERT_EQ(session.queueUndo(), UndoStep::DroppedWaiting);
            break;
        case EndWithoutFile::UndoneAfterRun:
            queue(p);
            ASSERT_TRUE(test::waitUntil([&] { return session.idle(); }));
            ASSERT_TRUE(test::exists(test::pathIn(unwatched, QStringLiteral("p.jpg"))));
            EXPECT_EQ(session.forecast(source, p)[2].clash, Clash::Numbered);
            ASSERT_EQ(session.queueUndo(), UndoStep::Queued);
            break;
    }
    gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return session.idle(); }));
    platform.beforeOperation = nullptr;

    EXPECT_FALSE(test::exists(test::pathIn(unwatched, QStringLiteral("p.jpg"))));
    const SlotForecast after = session.forecast(source, p)[2];
    EXPECT_EQ(after.clash, Clash::None);
    EXPECT_EQ(after.targetName, p);
    // A transfer stopped while it ran frees its name as well.
    if (c.end == EndWithoutFile::Stopped) {
        EXPECT_EQ(session.forecast(source, heldName)[2].clash, Clash::None);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionReleaseTest,
    ::testing::Values(ReleaseCase{"failed", EndWithoutFile::Failed},
                      ReleaseCase{"stopped", EndWithoutFile::Stopped},
                      ReleaseCase{"undone while waiting", EndWithoutFile::UndoneWaiting},
                      ReleaseCase{"undone after it ran", EndWithoutFile::UndoneAfterRun}));

// A slot folder asked to be read again while its names are being read is read once more when
// that reading ends: what the reading took in may be from before the change. The reading is
// held after its names were taken, at the look that tells whether the volume ignores case;
// the folder is not watched, so nothing else reads it again.
TEST(FolderNamesTest, AFolderAskedAgainWhileItIsReadIsReadOnceMore) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const FileName slot = test::pathIn(root, QStringLiteral("slot"));
    ASSERT_TRUE(test::makeFolder(slot));
    writeFile(test::pathIn(slot, QStringLiteral("a.jpg")), "there");
    RecordingPlatform platform;
    platform.failWith(Operation::WatchFolder, ErrorNumber::PermissionDenied);
    test::Gate gate;
    const FileName caseLook = test::pathIn(slot, QStringLiteral("A.JPG"));
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (operation == Operation::Exists && path == caseLook) gate.pass();
    };
    FolderNameCache names{platform};
    int told = 0;
    QObject::connect(&names, &FolderNameCache::changed, [&] { ++told; });
    names.follow(slot);
    ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));

    writeFile(test::pathIn(slot, QStringLiteral("b.jpg")), "came");
    names.reread(slot);
    gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return names.idle(); }));
    platform.beforeOperation = nullptr;

    EXPECT_EQ(platform.calls(Operation::NamesIn, slot), 2);
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(names.known(slot));
    EXPECT_TRUE(names.taken(test::pathIn(slot, QStringLiteral("a.jpg"))));
    EXPECT_TRUE(names.taken(test::pathIn(slot, QStringLiteral("b.jpg"))));
}

// The session's parts each work on a worker of their own. Whichever of them is held, the
// session is not idle and does not say it is; once the last part is done it says so, and is.
enum class HeldPart { SlotFolderReading, Transfer, SameContent, ReplaceLook };

struct IdleCase {
    const char* what = "";
    HeldPart part = HeldPart::Transfer;
};

std::ostream& operator<<(std::ostream& out, const IdleCase& c) { return out << c.what; }

class SessionIdleTest : public ::testing::TestWithParam<IdleCase> {};

TEST_P(SessionIdleTest, TheSessionSaysItIsIdleOnlyOnceEachPartIs) {
    const IdleCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const FileName source = test::pathIn(root, QStringLiteral("source"));
    const FileName slot = test::pathIn(root, QStringLiteral("slot"));
    ASSERT_TRUE(test::makeFolder(source) && test::makeFolder(slot));
    const FileName picture = test::pathIn(source, QStringLiteral("p.jpg"));
    const QByteArray bytes = someBytes(3000, 1);
    writeFile(picture, bytes);
    // The same bytes under the picture's name in the slot: a cue compares them.
    writeFile(test::pathIn(slot, QStringLiteral("p.jpg")), bytes);

    RecordingPlatform platform;
    QThread* const gui = QThread::currentThread();
    const Operation heldAt = c.part == HeldPart::SlotFolderReading ? Operation::NamesIn
                             : c.part == HeldPart::Transfer        ? Operation::SourceOpened
                             : c.part == HeldPart::SameContent     ? Operation::Identify
                                                                   : Operation::IsSameFile;
    const FileName heldPath = c.part == HeldPart::SlotFolderReading ? slot
                              : c.part == HeldPart::ReplaceLook
                                  ? test::pathIn(slot, QStringLiteral("p.jpg"))
                                  : picture;
    test::Gate gate;
    std::atomic<bool> holding = c.part == HeldPart::SlotFolderReading;
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (holding && operation == heldAt && path == heldPath && QThread::currentThread() != gui) {
            gate.pass();
        }
    };
    SortingSession session{platform};
    std::vector<bool> idleWhenTold;
    QObject::connect(&session, &SortingSession::becameIdle,
                     [&] { idleWhenTold.push_back(session.idle()); });
    session.setOverwrite(c.part == HeldPart::ReplaceLook);
    session.destinations().setFolder(0, slot);
    if (c.part != HeldPart::SlotFolderReading) {
        ASSERT_TRUE(test::waitUntil([&] { return session.idle(); }));
        idleWhenTold.clear();
        holding = true;
    }
    const FileName name = FileName::fromText(QStringLiteral("p.jpg"));
    switch (c.part) {
        case HeldPart::SlotFolderReading:
            break;
        case HeldPart::Transfer: {
            TransferSubject subject;
            subject.sourceFolder = source;
            subject.name = name;
            subject.lineCount = 1;
            session.queueTransfer(0, subject);
            break;
        }
        case HeldPart::SameContent:
        case HeldPart::ReplaceLook:
            session.forecast(source, name);
            break;
    }
    ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(session.idle());
    EXPECT_TRUE(idleWhenTold.empty());

    gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return !idleWhenTold.empty(); }));
    EXPECT_EQ(std::count(idleWhenTold.begin(), idleWhenTold.end(), false), 0);
    holding = false;
    ASSERT_TRUE(test::waitUntil([&] { return session.idle(); }));
    platform.beforeOperation = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionIdleTest,
    ::testing::Values(IdleCase{"a slot folder's reading", HeldPart::SlotFolderReading},
                      IdleCase{"a queued transfer", HeldPart::Transfer},
                      IdleCase{"a comparison of the bytes", HeldPart::SameContent},
                      IdleCase{"a look at what an overwrite finds", HeldPart::ReplaceLook}));

TEST_F(SessionTest, SwitchingAnOptionTellsOnlyWhenItChanges) {
    int told = 0;
    QObject::connect(&session, &SortingSession::optionsChanged, [&] { ++told; });
    session.setMove(false);
    session.setOverwrite(false);
    session.setNumbersAfterName(false);
    session.setSkipSameContent(false);
    EXPECT_EQ(told, 0);
    session.setMove(true);
    session.setOverwrite(true);
    session.setNumbersAfterName(true);
    session.setSkipSameContent(true);
    EXPECT_EQ(told, 4);
    EXPECT_TRUE(session.move());
    EXPECT_TRUE(session.overwrite());
    EXPECT_TRUE(session.numbersAfterName());
    EXPECT_TRUE(session.skipSameContent());
}

}  // namespace
}  // namespace zubrik
