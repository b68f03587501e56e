// SPDX-License-Identifier: MIT
#include "platform/files/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>
#include <cerrno>
#include <thread>

#include "platform/posix_support.h"

namespace zubrik {

namespace {

// What mkostemp would put in place of XXXXXX; empty when the system gives no random bytes.
QByteArray randomLetters() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[journal_text::kRandomPart];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<size_t>(n);
    }
    QByteArray letters;
    for (const unsigned char byte : bytes) letters += kLetters[byte % (sizeof kLetters - 1)];
    return letters;
}

}  // namespace

Journal::Journal(int folder) { open(fcntl(folder, F_DUPFD_CLOEXEC, 0)); }

Journal::Journal(const QByteArray& folder) {
    open(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void Journal::open(int folder) {
    folder_ = folder;
    if (folder < 0) {
        error_ = errno;
        return;
    }
    // A clean-up in another process may take a journal in the moment between its creation
    // and its lock; it is then no longer ours, and another name is tried. So is a name taken.
    for (int attempt = 0; attempt < 8; ++attempt) {
        error_ = create();
        if (error_ != EAGAIN && error_ != EEXIST) return;
    }
}

int Journal::create() {
    const QByteArray letters = randomLetters();
    if (letters.isEmpty()) return errno != 0 ? errno : EIO;
    name_ = journal_text::kJournalPrefix + letters;
    fd_ = openat(folder_, name_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 0600);
    if (fd_ < 0) return errno;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat named {};
    if (fstat(fd_, &self_) == 0 &&
        fstatat(folder_, name_.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        posix::sameInode(self_, named)) {
        return 0;
    }
    ::close(fd_);
    fd_ = -1;
    return EAGAIN;
}

Journal::~Journal() {
    if (error_ == 0 && fd_ >= 0) {
        // Closed first, as a FUSE volume would otherwise keep it as .fuse_hidden. Whoever
        // takes it meanwhile finds its thing placed or gone, or still ours.
        ::close(fd_);
        unlinkat(folder_, name_.constData(), 0);
    }
    if (folder_ >= 0) ::close(folder_);
}

QByteArray Journal::randomPart() const { return name_.right(journal_text::kRandomPart); }

int Journal::append(const QByteArray& text) {
    if (error_ != 0) return error_;
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n =
            write(fd_, text.constData() + written, static_cast<size_t>(text.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        written += n;
    }
    written_ += written;
    return 0;
}

int Journal::note(Pending kind, const QByteArray& name, const std::function<void()>& meanwhile) {
    const QByteArray text = journal_text::header(self_, journal_text::mountOf(folder_), kind, name);
    if (text.size() > journal_text::kLongestJournal / 2) return ENAMETOOLONG;
    if (const int error = append(text)) return error;
    int synced = 0;
    if (!meanwhile) {
        synced = fsync(fd_) == 0 ? 0 : errno;
    } else {
        std::thread sync([this, &synced] { synced = fsync(fd_) == 0 ? 0 : errno; });
        meanwhile();
        sync.join();
    }
    // Dated now, just before the thing is made: a thing a kill leaves before its identity was
    // written is known by being made at the journal's time (`meanwhile` may take long).
    futimens(fd_, nullptr);
    return synced;
}

int Journal::made(const struct stat& thing) {
    return append(journal_text::madeLine(journal_text::madeOf(thing)));
}

int Journal::noteExisting(Pending kind, const QByteArray& name, const struct stat& thing) {
    const QByteArray text =
        journal_text::header(self_, journal_text::mountOf(folder_), kind, name) +
        journal_text::madeLine(journal_text::madeOf(thing));
    if (text.size() > journal_text::kLongestJournal) return ENAMETOOLONG;
    if (const int error = append(text)) return error;
    return fsync(fd_) == 0 ? 0 : errno;
}

int Journal::noteAlso(Pending kind, const QByteArray& name, const struct stat& thing) {
    const QByteArray text = journal_text::groupFileLines(
        journal_text::GroupFile{kind, name, journal_text::madeOf(thing)});
    if (written_ + text.size() > journal_text::kLongestJournal) return ENAMETOOLONG;
    if (const int error = append(text)) return error;
    return fsync(fd_) == 0 ? 0 : errno;
}

}  // namespace zubrik
