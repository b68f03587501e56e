// SPDX-License-Identifier: MIT
#include "tests/support/killed_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/never_replace.h"
#include "tests/support/test_files.h"

namespace zubrik::test {

namespace {

QByteArray number(std::uint64_t value) { return QByteArray::number(qulonglong{value}); }
QByteArray number(std::int64_t value) { return QByteArray::number(qlonglong{value}); }

std::uint64_t mountIdOf(const FileName& folder) {
    struct statx info {};
    if (statx(AT_FDCWD, folder.data(), 0, STATX_MNT_ID, &info) != 0) return 0;
    return (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : 0;
}

}  // namespace

QByteArray bootId() {
    return readFile(FileName::fromText("/proc/sys/kernel/random/boot_id")).trimmed();
}

FileName leaveJournal(const FileName& folder, const QByteArray& random, const JournalWords& words) {
    FileName journal = folder.joined(FileName::fromBytes(".zubrik-journal-" + random));
    const int fd = open(journal.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << "cannot make " << journal.toStdString();
    if (fd < 0) return journal;
    struct stat self {};
    EXPECT_EQ(fstat(fd, &self), 0);
    QByteArray text = "zubrik journal 2\nself " + number(std::uint64_t(self.st_dev)) + ' ' +
                      number(std::uint64_t(self.st_ino)) + "\nmount " +
                      (words.boot.isEmpty() ? bootId() : words.boot) + ' ' +
                      number(mountIdOf(folder)) + '\n' + words.kind + ' ' +
                      words.name.toPercentEncoding() + '\n';
    const auto made = [&folder](const QByteArray& name) {
        struct stat thing {};
        EXPECT_EQ(lstat(folder.joined(FileName::fromBytes(name)).data(), &thing), 0)
            << "nothing was made at " << name.toStdString();
        return "made " + number(std::uint64_t(thing.st_dev)) + ' ' +
               number(std::uint64_t(thing.st_ino)) + ' ' + number(std::int64_t(thing.st_size)) +
               ' ' + number(std::int64_t(thing.st_mtim.tv_sec)) + ' ' +
               number(std::int64_t(thing.st_mtim.tv_nsec)) + '\n';
    };
    if (words.made) text += made(words.name);
    for (const auto& [kind, name] : words.alsoPlaced) {
        text += kind + ' ' + name.toPercentEncoding() + '\n' + made(name);
    }
    EXPECT_EQ(write(fd, text.constData(), size_t(text.size())), text.size());
    close(fd);
    return journal;
}

FileName leaveKilledCopy(const FileName& folder, const QByteArray& random,
                         const QByteArray& content) {
    FileName temporary = folder.joined(FileName::fromBytes(".zubrik-" + random + ".tmp"));
    writeFile(temporary, QByteArray());
    JournalWords words;
    words.name = temporary.lastPart().bytes();
    leaveJournal(folder, random, words);
    // Written after its identity was noted, as a copy writes it.
    writeFile(temporary, content);
    return temporary;
}

FileName leaveKilledRunsClaim(const FileName& folder, const QString& name, bool journalled) {
    FileName placeholder = pathIn(folder, name);
    writeFile(placeholder, QByteArray());
    if (journalled) {
        JournalWords words;
        words.kind = "claim";
        words.name = placeholder.lastPart().bytes();
        leaveJournal(folder, "Ab12Cd", words);
    }
    // Dated as a claim once its journal knows it.
    setModificationTime(placeholder, {posix::kClaimTime, 0});
    return placeholder;
}

}  // namespace zubrik::test
