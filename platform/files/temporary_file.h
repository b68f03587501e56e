#pragma once

#include <QByteArray>

namespace zubrik {

// The hidden file a copy is written to, in the target's folder, removed unless it was
// renamed into place. It stays locked (flock) for the copy's lifetime, so that a leftover
// can be told from a copy that is still running.
class TemporaryFile {
public:
    explicit TemporaryFile(const QByteArray& folder);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    int creationError() const { return error_; }  // 0: created
    int fd() const { return fd_; }
    const char* path() const { return path_.constData(); }
    // Closes the written descriptor, giving its errno or 0; the lock is kept until the end.
    int close();
    void markPlaced() { placed_ = true; }

private:
    int create(const QByteArray& folder);

    QByteArray path_;
    int fd_ = -1;
    int lockFd_ = -1;
    int error_ = 0;
    bool placed_ = false;
};

// Removes the temporary files in the folder that a copy left when it was killed: those with
// exactly our name pattern that no running copy holds locked. Never fails; what cannot be
// removed stays. False when the folder could not be read at all (not there, not mounted).
bool removeLeftoverTemporaries(const QByteArray& folder);

}  // namespace zubrik
