// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

#include "platform/files/journal.h"

namespace zubrik {

// The hidden file a copy is written to, in the target's folder, removed unless it was
// renamed into place. A journal names it before it is made and stays, locked, for the copy's
// lifetime: what a killed copy leaves is recognised and removed by the next run. Both are made
// and removed through the folder's descriptor, so that a folder another program renames or
// replaces meanwhile keeps neither.
class TemporaryFile {
public:
    // In the folder held by the descriptor, which stays open for the temporary's lifetime.
    // `meanwhile` runs at most once, while the journal is synced: work that needs no file in
    // the folder yet, such as reading the source.
    explicit TemporaryFile(int folder, const std::function<void()>& meanwhile = {});
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    int creationError() const { return error_; }  // 0: created
    int fd() const { return fd_; }
    // Its name in the folder.
    const char* name() const { return name_.constData(); }
    // Closes the written descriptor, giving its errno or 0; the journal stays until the end.
    int close();
    void markPlaced() { placed_ = true; }

private:
    int create(const std::function<void()>& meanwhile);

    int folder_;
    std::optional<Journal> journal_;
    QByteArray name_;
    int fd_ = -1;
    int error_ = 0;
    bool placed_ = false;
};

}  // namespace zubrik
