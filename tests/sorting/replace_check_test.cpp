// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "sorting/replace_check.h"
#include "tests/support/gate.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace zubrik {
namespace {

bool onGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// A source picture and a file under its name in a slot, with a trash of our own on their
// volume (so that the real answer is "kept").
class ReplaceCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && dataHome.isValid());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        ASSERT_TRUE(test::makeFolder(test::pathIn(dataHome, QStringLiteral("Trash"))));
        const FileName sourceFolder = test::pathIn(root, QStringLiteral("source"));
        const FileName slot = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(sourceFolder) && test::makeFolder(slot));
        source = test::pathIn(sourceFolder, QStringLiteral("a.jpg"));
        target = test::pathIn(slot, QStringLiteral("a.jpg"));
        test::writeFile(source, test::someBytes(300, 1));
        test::writeFile(target, test::someBytes(300, 2));
    }
    void TearDown() override {
        // A worker still held would keep the check from ending.
        first.open();
        second.open();
        ASSERT_TRUE(test::waitUntil([this] { return check.idle(); }));
        qputenv("XDG_DATA_HOME", previousDataHome);
    }

    // Holds the worker at the nth call of the operation. A call on the GUI thread is counted
    // instead of held, so that a look made there fails the test rather than hanging it.
    void holdAt(test::Gate& gate, Operation held, int nth = 1) {
        auto seen = std::make_shared<std::atomic<int>>(0);
        platform.beforeOperation = [this, &gate, held, nth, seen](Operation operation,
                                                                  const FileName&) {
            if (operation == Operation::IsSameFile || operation == Operation::CanKeepInTrash) {
                if (onGuiThread()) ++calledOnGuiThread;
            }
            if (operation == held && ++*seen == nth && !onGuiThread()) gate.pass();
        };
    }
    void replaceTargetWithLinkToSource() const {
        ASSERT_TRUE(QFile::remove(target.shown()));
        test::makeSymlink(source, target);
    }

    QTemporaryDir root;
    QTemporaryDir dataHome;
    QByteArray previousDataHome;
    FileName source;
    FileName target;
    RecordingPlatform platform;
    std::atomic<int> calledOnGuiThread = 0;
    test::Gate first;
    test::Gate second;
    ReplaceCheck check{platform};
};

struct LookCase {
    const char* what = "";
    bool linkToSource = false;                   // the slot's file is the source through a link
    std::optional<ErrorNumber> trashFails = {};  // staged on the trash's check
    // Expected:
    bool sameFile = false;
    TrashCheck trash = TrashCheck::Keeps;
};

std::ostream& operator<<(std::ostream& out, const LookCase& c) { return out << c.what; }

class ReplaceCheckLookTest : public ReplaceCheckTest,
                             public ::testing::WithParamInterface<LookCase> {};

TEST_P(ReplaceCheckLookTest, AnswersOnceTheWorkerHasLooked) {
    const LookCase& c = GetParam();
    if (c.linkToSource) replaceTargetWithLinkToSource();
    if (c.trashFails) platform.failWith(Operation::CanKeepInTrash, *c.trashFails);
    holdAt(first, Operation::IsSameFile);
    QSignalSpy changed(&check, &ReplaceCheck::changed);

    EXPECT_FALSE(check.look(source, target, 1).known);
    ASSERT_TRUE(test::waitUntil([this] { return first.reached(); }));
    // Asked again while the worker looks: still not known, and not looked at twice.
    EXPECT_FALSE(check.look(source, target, 1).known);
    EXPECT_FALSE(check.idle());
    first.open();
    ASSERT_TRUE(test::waitUntil([&] { return changed.count() == 1; }));

    const ReplaceFinding finding = check.look(source, target, 1);
    EXPECT_TRUE(finding.known);
    EXPECT_EQ(finding.sameFile, c.sameFile);
    if (!c.sameFile) {
        EXPECT_EQ(finding.trash, c.trash);
    }
    EXPECT_TRUE(check.idle());
    EXPECT_EQ(platform.calls(Operation::IsSameFile, target), 1);
    // The trash is not asked about the picture itself.
    EXPECT_EQ(platform.calls(Operation::CanKeepInTrash, target), c.sameFile ? 0 : 1);
    EXPECT_EQ(calledOnGuiThread, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ReplaceCheckLookTest,
                         ::testing::Values(LookCase{.what = "a file the trash keeps"},
                                           LookCase{.what = "no room in the trash",
                                                    .trashFails = ErrorNumber::DiskFull,
                                                    .trash = TrashCheck::NoRoom},
                                           LookCase{.what = "no trash to be used",
                                                    .trashFails = ErrorNumber::PermissionDenied,
                                                    .trash = TrashCheck::NoTrash},
                                           LookCase{.what = "the picture itself through a link",
                                                    .linkToSource = true,
                                                    .sameFile = true}));

TEST_F(ReplaceCheckTest, TheFolderReadAgainAsksAgainAndTellsTheFileThereNow) {
    QSignalSpy changed(&check, &ReplaceCheck::changed);
    EXPECT_FALSE(check.look(source, target, 1).known);
    ASSERT_TRUE(test::waitUntil([&] { return changed.count() == 1; }));
    EXPECT_FALSE(check.look(source, target, 1).sameFile);

    replaceTargetWithLinkToSource();
    EXPECT_FALSE(check.look(source, target, 2).known);
    ASSERT_TRUE(test::waitUntil([&] { return changed.count() == 2; }));
    EXPECT_TRUE(check.look(source, target, 2).sameFile);
    EXPECT_EQ(platform.calls(Operation::IsSameFile, target), 2);
}

// The look for the older generation ends after the newer one was asked for: its answer, about
// the file as it was, is not the newer one's.
TEST_F(ReplaceCheckTest, AnAnswerFromBeforeTheFolderWasReadAgainIsNotTaken) {
    holdAt(first, Operation::CanKeepInTrash);  // the first look found another file
    QSignalSpy changed(&check, &ReplaceCheck::changed);
    EXPECT_FALSE(check.look(source, target, 1).known);
    ASSERT_TRUE(test::waitUntil([this] { return first.reached(); }));

    replaceTargetWithLinkToSource();
    holdAt(second, Operation::IsSameFile);
    EXPECT_FALSE(check.look(source, target, 2).known);
    first.open();
    ASSERT_TRUE(test::waitUntil([this] { return second.reached(); }));
    // The first answer was handed over before the second look began.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(check.look(source, target, 2).known);
    EXPECT_FALSE(check.idle());

    second.open();
    ASSERT_TRUE(test::waitUntil([&] { return changed.count() == 1; }));
    const ReplaceFinding finding = check.look(source, target, 2);
    EXPECT_TRUE(finding.known);
    EXPECT_TRUE(finding.sameFile);
    EXPECT_EQ(calledOnGuiThread, 0);
}

// Looks asked ahead (the files the next key may show) wait for the looks the screen needs,
// those still waiting go when another set is asked for, and one dropped is looked at when it
// comes on screen.
TEST_F(ReplaceCheckTest, LooksAheadGiveWayToTheScreenAndGoWhenDropped) {
    const auto pairNamed = [this](const QString& name) {
        std::pair<FileName, FileName> pair{source.folder().joined(FileName::fromText(name)),
                                           target.folder().joined(FileName::fromText(name))};
        test::writeFile(pair.first, test::someBytes(100, 3));
        test::writeFile(pair.second, test::someBytes(100, 4));
        return pair;
    };
    std::map<QString, std::pair<FileName, FileName>> pairs;
    for (const char* name : {"b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg"}) {
        pairs[QString::fromLatin1(name)] = pairNamed(QString::fromLatin1(name));
    }
    std::mutex lookedMutex;
    QStringList looked;  // the targets in the order they were looked at
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (operation != Operation::IsSameFile) return;
        if (onGuiThread()) ++calledOnGuiThread;
        int seen = 0;
        {
            const std::lock_guard lock(lookedMutex);
            looked << path.lastPart().shown();
            seen = static_cast<int>(looked.size());
        }
        if (seen == 1) first.pass();
        if (seen == 5) second.pass();
    };
    const auto lookedAt = [&] {
        const std::lock_guard lock(lookedMutex);
        return looked;
    };
    const auto now = [&](const char* name) {
        const auto& pair = pairs[QString::fromLatin1(name)];
        return check.look(pair.first, pair.second, 1);
    };
    const auto ahead = [&](const char* name) {
        const auto& pair = pairs[QString::fromLatin1(name)];
        check.lookAhead(pair.first, pair.second, 1);
    };

    EXPECT_FALSE(check.look(source, target, 1).known);
    ASSERT_TRUE(test::waitUntil([this] { return first.reached(); }));
    ahead("b.jpg");
    ahead("c.jpg");
    ahead("d.jpg");
    EXPECT_FALSE(now("d.jpg").known);  // asked ahead, and now on screen
    first.open();
    ASSERT_TRUE(test::waitUntil([&] { return lookedAt().size() == 4 && check.idle(); }));
    EXPECT_EQ(lookedAt(), (QStringList{"a.jpg", "d.jpg", "b.jpg", "c.jpg"}));
    EXPECT_TRUE(now("b.jpg").known);

    EXPECT_FALSE(now("e.jpg").known);
    ASSERT_TRUE(test::waitUntil([this] { return second.reached(); }));
    ahead("f.jpg");
    ahead("g.jpg");
    check.dropLooksAhead();
    second.open();
    ASSERT_TRUE(test::waitUntil([&] { return check.idle(); }));
    EXPECT_EQ(lookedAt().size(), 5);
    EXPECT_FALSE(now("f.jpg").known);
    ASSERT_TRUE(test::waitUntil([&] { return now("f.jpg").known; }));
    EXPECT_EQ(lookedAt().last(), QStringLiteral("f.jpg"));
    EXPECT_EQ(calledOnGuiThread, 0);
}

TEST_F(ReplaceCheckTest, ASlotAtThePicturesOwnFolderIsThePictureItselfAtOnce) {
    const FileName spelledOtherwise = FileName::fromBytes(source.folder().bytes() + "/./a.jpg");
    const ReplaceFinding finding = check.look(source, spelledOtherwise, 1);
    EXPECT_TRUE(finding.known);
    EXPECT_TRUE(finding.sameFile);
    EXPECT_TRUE(check.idle());
    EXPECT_EQ(platform.calls(Operation::IsSameFile), 0);
}

}  // namespace
}  // namespace zubrik
