// SPDX-License-Identifier: MIT
// A transfer asked to send nothing where the file under the picture's name holds its very
// bytes: compared by the transfer itself, in every mode.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sorting/transfer.h"
#include "tests/support/param_names.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::readFile;
using test::someBytes;
using test::writeFile;

enum class There {
    Nothing,        // the picture's name is free in the folder
    SameBytes,      // a file of the picture's very bytes
    OtherSameSize,  // other bytes of the picture's size
    OtherSize,      // other bytes, shorter
};

struct SkipCase {
    const char* what = "";
    QString name = QStringLiteral("IMG_0003.jpg");
    There there = There::SameBytes;
    bool move = false;
    bool overwrite = false;
    bool skip = true;
    // Expected:
    TransferResult result = TransferResult::SameContent;
    QString finalName = QStringLiteral("IMG_0003.jpg");
};

std::ostream& operator<<(std::ostream& out, const SkipCase& c) { return out << c.what; }

class SameContentTransferTest : public ::testing::TestWithParam<SkipCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(dataHome.isValid());
        // A replace keeps the old file in a trash of the test's own.
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        source = test::pathIn(root, QStringLiteral("source"));
        slotFolder = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(source));
        ASSERT_TRUE(test::makeFolder(slotFolder));
    }

    QTemporaryDir root;
    QTemporaryDir dataHome;
    FileName source;
    FileName slotFolder;
    RecordingPlatform platform;
};

TEST_P(SameContentTransferTest, SendsNothingOnlyWhereTheBytesAreTheSame) {
    const SkipCase& c = GetParam();
    const FileName sourcePath = test::pathIn(source, c.name);
    const FileName underName = test::pathIn(slotFolder, c.name);
    const QByteArray picture = someBytes(3000, 1);
    writeFile(sourcePath, picture);
    QByteArray there;
    switch (c.there) {
        case There::Nothing:
            break;
        case There::SameBytes:
            there = picture;
            break;
        case There::OtherSameSize:
            there = someBytes(3000, 2);
            break;
        case There::OtherSize:
            there = someBytes(2000, 1);
            break;
    }
    if (c.there != There::Nothing) writeFile(underName, there);

    TransferRequest request;
    request.sourceFolder = source;
    request.name = FileName::fromText(c.name);
    request.move = c.move;
    request.overwrite = c.overwrite;
    request.skipSameContent = c.skip;
    const TransferOutcome outcome = transferFile(platform, slotFolder, request);

    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.finalPath.toStdString(), test::pathIn(slotFolder, c.finalName).toStdString());
    const bool arrived = c.result == TransferResult::Done;
    EXPECT_EQ(outcome.madeFile(), arrived);
    if (arrived) {
        EXPECT_EQ(readFile(outcome.finalPath), picture);
    }
    // The file under the name stays as it was unless an overwrite replaced it.
    if (c.there != There::Nothing && !(arrived && c.overwrite)) {
        EXPECT_EQ(readFile(underName), there);
    }
    // Nothing sent: the source stays, in move mode too.
    EXPECT_EQ(test::exists(sourcePath), !(arrived && c.move));
    if (!arrived) {
        EXPECT_EQ(readFile(sourcePath), picture);
    }
    const int filesThere = c.there == There::Nothing ? 0 : 1;
    const int made = arrived && !(c.overwrite && c.there != There::Nothing) ? 1 : 0;
    EXPECT_EQ(QDir(QString::fromLocal8Bit(slotFolder.bytes()))
                  .entryList(QDir::Files | QDir::Hidden)
                  .size(),
              filesThere + made);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameContentTransferTest,
    ::testing::Values(
        SkipCase{.what = "copy onto the same bytes"},
        SkipCase{.what = "move onto the same bytes keeps the source", .move = true},
        SkipCase{.what = "an overwrite of the same bytes replaces nothing", .overwrite = true},
        SkipCase{.what = "a moving overwrite of the same bytes", .move = true, .overwrite = true},
        SkipCase{.what = "other bytes of the same size are numbered",
                 .there = There::OtherSameSize,
                 .result = TransferResult::Done,
                 .finalName = QStringLiteral("IMG_0004.jpg")},
        SkipCase{.what = "other bytes are moved numbered",
                 .there = There::OtherSize,
                 .move = true,
                 .result = TransferResult::Done,
                 .finalName = QStringLiteral("IMG_0004.jpg")},
        SkipCase{.what = "other bytes are replaced",
                 .there = There::OtherSameSize,
                 .overwrite = true,
                 .result = TransferResult::Done},
        SkipCase{
            .what = "a free name is sent", .there = There::Nothing, .result = TransferResult::Done},
        SkipCase{.what = "off, the same bytes are numbered",
                 .skip = false,
                 .result = TransferResult::Done,
                 .finalName = QStringLiteral("IMG_0004.jpg")},
        SkipCase{.what = "the same bytes where no number is left",
                 .name = QStringLiteral("pic9990.jpg"),
                 .finalName = QStringLiteral("pic9990.jpg")},
        SkipCase{.what = "off, no number is left",
                 .name = QStringLiteral("pic9990.jpg"),
                 .skip = false,
                 .result = TransferResult::NumbersRanOut,
                 .finalName = QStringLiteral("pic9990.jpg")}),
    [](const auto& param) { return test::paramName(param.param.what); });

}  // namespace
}  // namespace zubrik
