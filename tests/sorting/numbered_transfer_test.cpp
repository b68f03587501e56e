// SPDX-License-Identifier: MIT
// A numbered transfer whose free name is taken just before the file gets there, with the
// number in the name and after it: it moves on to the next number, never replacing.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sorting/transfer.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::readFile;
using test::writeFile;

TEST(NumberedTransfer, ANameTakenJustBeforeTheCopyGetsTheNextNumber) {
    struct Case {
        const char* what;
        NumberPlace place;
        bool move;
        QString takenMeanwhile;
        QString arrives;
        int number;
    };
    const Case cases[] = {
        {"in the name", NumberPlace::InName, false, QStringLiteral("a0000.jpg"),
         QStringLiteral("a0001.jpg"), 1},
        {"after the name", NumberPlace::AfterName, false, QStringLiteral("a-1.jpg"),
         QStringLiteral("a-2.jpg"), 2},
        {"after the name, moved", NumberPlace::AfterName, true, QStringLiteral("a-1.jpg"),
         QStringLiteral("a-2.jpg"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const FileName source = test::pathIn(root, QStringLiteral("source"));
        const FileName slot = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(source) && test::makeFolder(slot));
        writeFile(test::pathIn(source, QStringLiteral("a.jpg")), "picture");
        writeFile(test::pathIn(slot, QStringLiteral("a.jpg")), "first");
        RecordingPlatform platform;
        const QByteArray meanwhile = c.takenMeanwhile.toUtf8();
        platform.beforeOperation = [&](Operation operation, const FileName& path) {
            if ((operation == Operation::CopyFile || operation == Operation::MoveFile) &&
                path.lastPart().bytes() == meanwhile) {
                writeFile(path, "someone else");
            }
        };
        TransferRequest request{.sourceFolder = source,
                                .name = FileName::fromText(QStringLiteral("a.jpg")),
                                .move = c.move};
        request.numbering.place = c.place;

        const TransferOutcome outcome = transferFile(platform, slot, request);

        EXPECT_EQ(outcome.result, TransferResult::Done);
        EXPECT_EQ(outcome.finalPath.toStdString(), test::pathIn(slot, c.arrives).toStdString());
        EXPECT_EQ(outcome.number, c.number);
        EXPECT_EQ(readFile(test::pathIn(slot, c.takenMeanwhile)), QByteArray("someone else"));
        EXPECT_EQ(readFile(test::pathIn(slot, QStringLiteral("a.jpg"))), QByteArray("first"));
        EXPECT_EQ(readFile(outcome.finalPath), QByteArray("picture"));
        EXPECT_EQ(test::exists(test::pathIn(source, QStringLiteral("a.jpg"))), !c.move);
    }
}

}  // namespace
}  // namespace zubrik
