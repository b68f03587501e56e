#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include "sorting/destinations.h"
#include "sorting/transfer.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::readFile;
using test::someBytes;
using test::writeFile;

struct TransferCase {
    const char* what = "";
    QString name{};             // the picture in the source folder
    QStringList takenInSlot{};  // names already in the slot's folder
    bool move = false;
    bool overwrite = false;
    bool slotIsSource = false;  // the slot's folder is the source folder itself
    std::optional<Operation> failing{};
    ErrorNumber failure = ErrorNumber::Success;
    // Expected:
    TransferResult result = TransferResult::Done;
    ErrorNumber error = ErrorNumber::Success;
    QString finalName{};
    int number = -1;
    bool replaced = false;
    bool attributesNotCleared = false;
};

std::ostream& operator<<(std::ostream& out, const TransferCase& c) { return out << c.what; }

class TransferUnitTest : public ::testing::TestWithParam<TransferCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        source = root.filePath(QStringLiteral("source"));
        slotFolder = root.filePath(QStringLiteral("slot"));
        ASSERT_TRUE(QDir().mkpath(source));
        ASSERT_TRUE(QDir().mkpath(slotFolder));
    }

    QTemporaryDir root;
    QString source;
    QString slotFolder;
    RecordingPlatform platform;
    Destinations destinations;
};

TEST_P(TransferUnitTest, PutsThePictureWhereTheOutcomeSays) {
    const TransferCase& c = GetParam();
    const QString folder = c.slotIsSource ? source : slotFolder;
    const QString sourcePath = source + QLatin1Char('/') + c.name;
    const QByteArray picture = someBytes(3000, 1);
    writeFile(sourcePath, picture);
    for (const QString& taken : c.takenInSlot) {
        writeFile(folder + QLatin1Char('/') + taken, "taken " + taken.toUtf8());
    }
    destinations.setFolder(2, folder);
    if (c.failing) platform.failWith(*c.failing, c.failure);

    TransferRequest request;
    request.sourceFolder = source;
    request.name = c.name;
    request.slot = 2;
    request.move = c.move;
    request.overwrite = c.overwrite;
    const TransferOutcome outcome = transferFile(platform, destinations, request);

    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.sourcePath, sourcePath);
    EXPECT_EQ(outcome.finalPath, folder + QLatin1Char('/') + c.finalName);
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.replaced, c.replaced);
    EXPECT_EQ(outcome.attributesNotCleared, c.attributesNotCleared);

    const bool arrived = c.result == TransferResult::Done;
    EXPECT_EQ(outcome.madeFile(), arrived);
    if (arrived) {
        EXPECT_EQ(readFile(outcome.finalPath), picture);
        EXPECT_EQ(outcome.created, platform.identify(outcome.finalPath));
        EXPECT_EQ(outcome.created.size, picture.size());
    }
    // The source goes only with a move that arrived; a file on the same name stays unless it
    // is the one replaced.
    EXPECT_EQ(QFileInfo::exists(sourcePath), !(arrived && c.move) || c.slotIsSource);
    for (const QString& taken : c.takenInSlot) {
        if (c.replaced && taken == c.finalName) continue;
        if (c.slotIsSource && taken == c.name) continue;
        EXPECT_EQ(readFile(folder + QLatin1Char('/') + taken), "taken " + taken.toUtf8())
            << taken.toStdString();
    }
    EXPECT_TRUE(platform.messages.isEmpty());
}

const QString kImg = QStringLiteral("IMG_0003.jpg");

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

TEST(TransferUnit, ANameTakenJustBeforeTheCopyGetsTheNextNumber) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString source = root.filePath(QStringLiteral("source"));
    const QString slot = root.filePath(QStringLiteral("slot"));
    ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(slot));
    writeFile(source + QStringLiteral("/a.jpg"), "picture");
    writeFile(slot + QStringLiteral("/a.jpg"), "first");
    RecordingPlatform platform;
    platform.beforeOperation = [&](Operation operation, const QString& path) {
        if (operation == Operation::CopyFile && path.endsWith(QStringLiteral("a0000.jpg"))) {
            writeFile(path, "someone else");
        }
    };
    Destinations destinations;
    destinations.setFolder(0, slot);
    const TransferOutcome outcome =
        transferFile(platform, destinations,
                     TransferRequest{.sourceFolder = source, .name = QStringLiteral("a.jpg")});
    EXPECT_EQ(outcome.result, TransferResult::Done);
    EXPECT_EQ(outcome.finalPath, slot + QStringLiteral("/a0001.jpg"));
    EXPECT_EQ(outcome.number, 1);
    EXPECT_EQ(readFile(slot + QStringLiteral("/a0000.jpg")), QByteArray("someone else"));
    EXPECT_EQ(readFile(outcome.finalPath), QByteArray("picture"));
}

// The user hears of the attribute error before the copy goes on, not after it.
TEST(TransferUnit, SaysTheAttributesCouldNotBeClearedBeforeItCopies) {
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("source"));
    const QString slot = root.filePath(QStringLiteral("slot"));
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(QDir().mkpath(slot));
    writeFile(source + QStringLiteral("/a.jpg"), "picture");
    RecordingPlatform platform;
    platform.failWith(Operation::ClearAttributes, ErrorNumber::PermissionDenied);
    std::vector<std::string> order;
    platform.beforeOperation = [&order](Operation operation, const QString&) {
        if (operation == Operation::CopyFile) order.emplace_back("copy");
    };
    Destinations destinations;
    destinations.setFolder(0, slot);
    TransferRequest request{.sourceFolder = source, .name = QStringLiteral("a.jpg")};
    request.attributesNotCleared = [&order] { order.emplace_back("told"); };
    const TransferOutcome outcome = transferFile(platform, destinations, request);
    EXPECT_TRUE(outcome.attributesNotCleared);
    EXPECT_EQ(outcome.result, TransferResult::Done);
    EXPECT_EQ(order, (std::vector<std::string>{"told", "copy"}));
}

TEST(Destinations, TellAFolderFromNoneAndSayWhichSlotChanged) {
    Destinations destinations;
    QList<int> changed;
    QObject::connect(&destinations, &Destinations::changed, [&](int slot) { changed << slot; });
    EXPECT_FALSE(destinations.hasFolder(3));
    destinations.setFolder(3, QStringLiteral("FolderName"));
    EXPECT_TRUE(destinations.hasFolder(3));
    EXPECT_EQ(destinations.folder(3), QStringLiteral("FolderName"));
    EXPECT_FALSE(destinations.hasFolder(2));
    EXPECT_EQ(changed, QList<int>{3});
}

}  // namespace
}  // namespace zubrik
