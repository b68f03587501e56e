// SPDX-License-Identifier: MIT
#pragma once

// Finding and opening the trash folder for a file, as the freedesktop.org Trash specification
// lays it out: $XDG_DATA_HOME/Trash on the home volume, $topdir/.Trash/$uid (under a sticky
// .Trash that is not a link) or $topdir/.Trash-$uid on any other volume.

#include <QByteArray>

#include <sys/types.h>
#include <vector>

#include "platform/file_name.h"

namespace zubrik {

// A folder held open by its descriptor, closed when it goes.
class HeldFolder {
public:
    HeldFolder() = default;
    explicit HeldFolder(int fd) : fd_(fd) {}
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder();

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The folders a trash needs, removed again (when still empty) unless a file was kept there:
// a volume that could not take the file is left as it was found.
class NewFolders {
public:
    NewFolders() = default;
    NewFolders(const NewFolders&) = delete;
    NewFolders& operator=(const NewFolders&) = delete;
    ~NewFolders();

    void made(const QByteArray& path) { made_.push_back(path); }
    // Makes each missing folder of the path, following links (the user's own data folder);
    // errno value or 0.
    int makeAll(const QByteArray& path);
    // The folders stay; the names of those made are handed on.
    std::vector<FileName> keep();

private:
    std::vector<QByteArray> made_;
    bool keep_ = false;
};

// A trash as it was checked: files/ and info/ held open, so that a link planted in their place
// after the check sends nothing elsewhere.
struct OpenTrash {
    QByteArray root;       // holds files/ and info/
    QByteArray topFolder;  // the volume's top folder; empty for the home trash
    HeldFolder files;
    HeldFolder info;
};

// Opens the trash for a file on `device`, making the folders missing there (each noted in
// `folders`). Every trash folder is opened without following a link and must be ours; errno
// value or 0.
int openTrash(const QByteArray& file, dev_t device, NewFolders& folders, OpenTrash& trash);

// Whether openTrash would succeed, making nothing: the trash folders there are plain folders of
// ours, and those still missing could be made. `nearest` is the deepest of its folders (or of
// the folders above it) that is there.
bool trashUsable(const QByteArray& file, dev_t device, QByteArray& nearest);

}  // namespace zubrik
