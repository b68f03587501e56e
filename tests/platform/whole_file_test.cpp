// SPDX-License-Identifier: MIT
// Small files written and read whole, and new folders.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/files/real_file_system.h"
#include "tests/support/printers.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Every entry of the folder, hidden ones too.
    static QStringList entries(const QString& path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    RealFileSystem files;
};

TEST_F(WholeFileTest, WritesANewFileOrReplacesOneAndLeavesNothingElse) {
    const FileName file = test::pathIn(folder, QStringLiteral("day.zubrik-slots"));
    ASSERT_EQ(files.writeWholeFile(file, "first\n"), ErrorNumber::Success);
    EXPECT_EQ(test::readFile(file), "first\n");
    // A replaced file keeps its bits.
    ASSERT_EQ(chmod(file.data(), 0640), 0);
    ASSERT_EQ(files.writeWholeFile(file, "second\n"), ErrorNumber::Success);
    EXPECT_EQ(test::readFile(file), "second\n");
    EXPECT_EQ(test::statOf(file).st_mode & 07777, 0640u);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("day.zubrik-slots")});

    const WholeFile read = files.readWholeFile(file, 100);
    EXPECT_EQ(read.error, ErrorNumber::Success);
    EXPECT_EQ(read.bytes, "second\n");
}

TEST_F(WholeFileTest, ANameThatIsNotUtf8KeepsItsBytes) {
    const FileName file = test::pathIn(folder).joined(FileName::fromBytes("\x8E\xCA\x90^"));
    ASSERT_EQ(files.writeWholeFile(file, "x"), ErrorNumber::Success);
    EXPECT_EQ(files.readWholeFile(file, 10).bytes, "x");
    EXPECT_TRUE(test::exists(file));
}

struct WriteRefusal {
    const char* what;
    QString name;  // in the test's folder
    ErrorNumber error;
};

TEST_F(WholeFileTest, AWriteThatCannotBeDoneChangesNothing) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("a folder")));
    const std::vector<WriteRefusal> cases{
        {"onto a folder", QStringLiteral("a folder"), ErrorNumber::PathFileAccess},
        {"into a folder that is not there", QStringLiteral("gone/day.zubrik-slots"),
         ErrorNumber::PathNotFound},
    };
    for (const WriteRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(files.writeWholeFile(test::pathIn(folder, c.name), "x"), c.error);
        EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("a folder")});
        EXPECT_TRUE(entries(folder.filePath(QStringLiteral("a folder"))).isEmpty());
    }
}

// A full disk: the old file stays whole and no temporary is left.
TEST_F(WholeFileTest, AFullDiskLeavesTheOldFileAsItWas) {
    test::SmallVolume volume("size=16k");
    if (!volume.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const FileName file = volume.file(QStringLiteral("day.zubrik-slots"));
    ASSERT_EQ(files.writeWholeFile(file, "old\n"), ErrorNumber::Success);
    const QByteArray large(qsizetype{64} * 1024, 'x');
    EXPECT_EQ(files.writeWholeFile(file, large), ErrorNumber::DiskFull);
    EXPECT_EQ(test::readFile(file), "old\n");
    EXPECT_EQ(entries(volume.path()), QStringList{QStringLiteral("day.zubrik-slots")});
}

struct ReadRefusal {
    const char* what;
    std::function<FileName(const QTemporaryDir&)> make;
    ErrorNumber error;
};

TEST_F(WholeFileTest, OnlyASmallRegularFileIsRead) {
    const std::vector<ReadRefusal> cases{
        {"nothing there",
         [](const QTemporaryDir& in) { return test::pathIn(in, QStringLiteral("none")); },
         ErrorNumber::FileNotFound},
        {"a folder",
         [](const QTemporaryDir& in) {
             FileName path = test::pathIn(in, QStringLiteral("folder"));
             EXPECT_TRUE(test::makeFolder(path));
             return path;
         },
         ErrorNumber::PathFileAccess},
        // Opened without waiting for a writer.
        {"a FIFO",
         [](const QTemporaryDir& in) {
             FileName path = test::pathIn(in, QStringLiteral("fifo"));
             test::makeFifo(path);
             return path;
         },
         ErrorNumber::PathFileAccess},
        {"larger than asked",
         [](const QTemporaryDir& in) {
             FileName path = test::pathIn(in, QStringLiteral("large"));
             test::writeFile(path, QByteArray(101, 'x'));
             return path;
         },
         ErrorNumber::PathFileAccess},
    };
    for (const ReadRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        const WholeFile read = files.readWholeFile(c.make(folder), 100);
        EXPECT_EQ(read.error, c.error);
        EXPECT_TRUE(read.bytes.isEmpty());
    }
}

TEST_F(WholeFileTest, MakesANewFolderOnly) {
    const FileName made = test::pathIn(folder, QStringLiteral("新しい"));
    EXPECT_EQ(files.makeFolder(made), ErrorNumber::Success);
    EXPECT_TRUE(test::isFolder(made));
    EXPECT_EQ(files.makeFolder(made), ErrorNumber::FileAlreadyExists);
    test::writeFile(test::pathIn(folder, QStringLiteral("file")), "x");
    EXPECT_EQ(files.makeFolder(test::pathIn(folder, QStringLiteral("file"))),
              ErrorNumber::FileAlreadyExists);
    EXPECT_EQ(files.makeFolder(test::pathIn(folder, QStringLiteral("gone/new"))),
              ErrorNumber::PathNotFound);
    EXPECT_EQ(test::readFile(test::pathIn(folder, QStringLiteral("file"))), "x");
}

}  // namespace
}  // namespace zubrik
