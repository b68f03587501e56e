// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

#include "platform/files/journal.h"

namespace zubrik {

// The hidden file a copy is written to, in the target's folder, removed unless it was
// renamed into place. A journal names it before it is made and stays, locked, for the copy's
// lifetime: what a killed copy leaves is recognised and removed by the next run.
class TemporaryFile {
public:
    // `meanwhile` runs at most once, while the journal is synced: work that needs no file
    // in the folder yet, such as reading the source.
    explicit TemporaryFile(const QByteArray& folder, const std::function<void()>& meanwhile = {});
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    int creationError() const { return error_; }  // 0: created
    int fd() const { return fd_; }
    const char* path() const { return path_.constData(); }
    // Closes the written descriptor, giving its errno or 0; the journal stays until the end.
    int close();
    void markPlaced() { placed_ = true; }

private:
    int create(const QByteArray& folder, const std::function<void()>& meanwhile);

    std::optional<Journal> journal_;
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
    bool placed_ = false;
};

}  // namespace zubrik
