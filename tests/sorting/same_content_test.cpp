// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "sorting/same_content.h"
#include "tests/support/gate.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace zubrik {
namespace {

// The real platform, except that the bytes of the chosen files cannot be read (as on a card
// that fails its reads), and a hook runs once a file's bytes have been read.
class UnreadablePlatform : public RecordingPlatform {
public:
    ContentHash contentHash(const FileName& path) override {
        bool fails = false;
        {
            const std::lock_guard lock(mutex_);
            fails = unreadable_.contains(path.bytes());
        }
        const ContentHash hash = fails ? ContentHash{} : RecordingPlatform::contentHash(path);
        afterHash(Operation::Identify, path);
        return hash;
    }
    void makeUnreadable(const FileName& path) {
        const std::lock_guard lock(mutex_);
        unreadable_.insert(path.bytes());
    }
    // Called on the worker with the path just read (the operation is not used).
    OperationHook afterHash;

private:
    std::mutex mutex_;
    QSet<QByteArray> unreadable_;
};

class SameContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        source = test::pathIn(root, QStringLiteral("a.jpg"));
        target = test::pathIn(root, QStringLiteral("slot-a.jpg"));
    }
    void TearDown() override {
        first.open();
        second.open();
        ASSERT_TRUE(test::waitUntil([this] { return check.idle(); }));
        platform.beforeOperation = nullptr;
        platform.afterHash = nullptr;
    }
    // Asks until the worker's answer is known.
    Sameness answer() {
        Sameness now = check.compare(source, target);
        const bool known = test::waitUntil(
            [&] { return (now = check.compare(source, target)) != Sameness::Unknown; });
        EXPECT_TRUE(known);
        return now;
    }

    QTemporaryDir root;
    FileName source;
    FileName target;
    UnreadablePlatform platform;
    test::Gate first;
    test::Gate second;
    SameContentCheck check{platform};
};

struct ReadCase {
    const char* what = "";
    bool sameBytes = true;
    bool sourceUnreadable = false;
    bool targetUnreadable = false;
    Sameness expected = Sameness::Same;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.what; }

class SameContentReadTest : public SameContentTest,
                            public ::testing::WithParamInterface<ReadCase> {};

// Files of one size are the same only when both were read and their bytes agree: two files
// that could not be read say nothing of each other.
TEST_P(SameContentReadTest, OnlyBytesReadAndEqualMakeTheSameContent) {
    const ReadCase& c = GetParam();
    test::writeFile(source, test::someBytes(4000, 1));
    test::writeFile(target, test::someBytes(4000, c.sameBytes ? 1 : 2));
    if (c.sourceUnreadable) platform.makeUnreadable(source);
    if (c.targetUnreadable) platform.makeUnreadable(target);
    EXPECT_EQ(answer(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameContentReadTest,
    ::testing::Values(
        ReadCase{"the same bytes", true, false, false, Sameness::Same},
        ReadCase{"other bytes", false, false, false, Sameness::Different},
        ReadCase{"neither could be read", true, true, true, Sameness::Different},
        ReadCase{"neither, other bytes", false, true, true, Sameness::Different},
        ReadCase{"the source could not be read", true, true, false, Sameness::Different},
        ReadCase{"the target could not be read", true, false, true, Sameness::Different}));

// forget() is told when files changed: an answer the worker was still making from the files as
// they were before is not taken, and the pair is compared again as they are now.
TEST_F(SameContentTest, AnAnswerMadeBeforeForgetIsNotTaken) {
    const QByteArray bytes = test::someBytes(4000, 1);
    test::writeFile(source, bytes);
    test::writeFile(target, bytes);
    std::atomic<int> targetReads = 0;
    platform.afterHash = [&](Operation, const FileName& path) {
        if (path == target && ++targetReads == 1) first.pass();
    };
    std::atomic<int> sourceLooks = 0;
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (operation == Operation::Identify && path == source && ++sourceLooks == 2) {
            second.pass();
        }
    };
    int told = 0;
    QObject::connect(&check, &SameContentCheck::changed, [&] { ++told; });
    ASSERT_EQ(check.compare(source, target), Sameness::Unknown);
    // The first comparison has read both files, the same bytes, and is held there.
    ASSERT_TRUE(test::waitUntil([&] { return first.reached(); }));

    QByteArray edited = bytes;
    edited[100] = static_cast<char>(edited[100] ^ 0x5a);
    test::writeFile(target, edited);
    check.forget();
    EXPECT_EQ(check.compare(source, target), Sameness::Unknown);
    first.open();
    // The second comparison starts once the first has handed its answer over: that answer is
    // delivered before anything else is asked.
    ASSERT_TRUE(test::waitUntil([&] { return second.reached(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(check.compare(source, target), Sameness::Unknown);

    second.open();
    EXPECT_EQ(answer(), Sameness::Different);
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace zubrik
