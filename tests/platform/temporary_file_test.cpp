// SPDX-License-Identifier: MIT
// A copy's temporary file and the journal that names it before it exists.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>

#include "platform/files/temporary_file.h"
#include "platform/posix_support.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

// What a copy does while the journal is synced (reading its source) runs once, when the
// journal already names the temporary and the temporary does not exist yet: a kill then
// leaves nothing that is not recognised.
TEST(TemporaryFileTest, WorkWhileTheJournalIsSyncedComesBeforeTheFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int runs = 0;
    QStringList there;
    QByteArray journal;
    const posix::FileDescriptor held(
        open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(held.isOpen());
    TemporaryFile temporary(held.get(), [&] {
        ++runs;
        there = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (there.size() == 1) journal = test::readFile(folder.filePath(there.front()));
    });

    ASSERT_EQ(temporary.creationError(), 0);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(there.size(), 1);
    EXPECT_TRUE(there.front().startsWith(QStringLiteral(".zubrik-journal-")));
    const QString path = folder.filePath(QFile::decodeName(temporary.name()));
    const QByteArray named = "\ntemporary " + QFileInfo(path).fileName().toUtf8() + '\n';
    EXPECT_TRUE(journal.endsWith(named)) << journal.toStdString();
    EXPECT_TRUE(QFileInfo(path).isFile());

    // Once made, the journal knows it by its device and inode.
    const struct stat made = test::statOf(path);
    const QByteArray now = test::readFile(folder.filePath(there.front()));
    EXPECT_TRUE(now.startsWith(journal));
    EXPECT_EQ(now.mid(journal.size()).split(' ').mid(0, 3),
              (QList<QByteArray>{"made", QByteArray::number(qulonglong(made.st_dev)),
                                 QByteArray::number(qulonglong(made.st_ino))}));
}

}  // namespace
}  // namespace zubrik
