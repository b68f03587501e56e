// SPDX-License-Identifier: MIT
#include "platform/files/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace zubrik {

TemporaryFile::TemporaryFile(int folder, const std::function<void()>& meanwhile) : folder_(folder) {
    // The name goes with its journal's; one taken by a file not ours is left alone, and
    // another journal tried.
    for (int attempt = 0; attempt < 8; ++attempt) {
        error_ = create(attempt == 0 ? meanwhile : std::function<void()>());
        if (error_ != EEXIST) return;
    }
}

int TemporaryFile::create(const std::function<void()>& meanwhile) {
    journal_.emplace(folder_);
    if (const int error = journal_->error()) return error;
    name_ = journal_text::temporaryNameFor(journal_->randomPart());
    if (const int error = journal_->note(Pending::Temporary, name_, meanwhile)) return error;
    // Created exclusively with mode 0600; the source's bits are set once it is complete.
    fd_ = openat(folder_, name_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 0600);
    if (fd_ < 0) return errno;
    struct stat made {};
    const int error = fstat(fd_, &made) == 0 ? journal_->made(made) : errno;
    if (error != 0) {
        // Unnamed in its journal, it would be nobody's to remove after a kill.
        ::close(fd_);
        fd_ = -1;
        unlinkat(folder_, name_.constData(), 0);
    }
    return error;
}

TemporaryFile::~TemporaryFile() {
    // Every descriptor is closed before the unlink: a FUSE volume keeps a file removed while
    // open as a visible .fuse_hidden file. The journal goes last, with the file.
    if (fd_ >= 0) ::close(fd_);
    if (!placed_ && error_ == 0) unlinkat(folder_, name_.constData(), 0);
}

int TemporaryFile::close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

}  // namespace zubrik
