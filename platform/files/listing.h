// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/error_number.h"
#include "platform/file_name.h"

namespace zubrik {

struct Volume {
    FileName root;  // the mount point
    QString label;  // may be empty
};

struct FolderListing {
    ErrorNumber error = ErrorNumber::Success;
    // Regular files (or links to them), and subfolders; hidden ones left out; names only.
    std::vector<FileName> files;
    std::vector<FileName> folders;
};

// Which files a listing wants, by name alone. A name turned down is never looked at further,
// so on a volume that does not say an entry's kind only a name that could be wanted is stat'ed.
using FileNameFilter = std::function<bool(const FileName& name)>;

// Tells, for as long as it lives, that names in a folder may have come, gone or changed.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // What sets the watch on the folder, which on a slow volume takes a while: nothing is told
    // until it has run. Callable on any thread and more than once (the first call sets the
    // watch), also once the watch has gone; a list runs it on its worker before it reads the
    // folder, so that no change after the reading goes untold.
    virtual std::function<void()> starter() const {
        return [] {};
    }
};

// What the folder and file lists read. The listings are callable from any thread; a watch is
// made, told of changes and destroyed on one thread, which runs an event loop.
class FolderSource {
public:
    virtual ~FolderSource() = default;
    virtual FolderListing listFolder(const FileName& path) = 0;
    // The files the filter accepts (given its thread), and no folders.
    virtual FolderListing listFiles(const FileName& path, const FileNameFilter& wanted) = 0;
    // The same, and in `names` every name in the folder as it is read, of any kind, hidden
    // ones too, no entry looked at for it: one pass serves a list and a folder's taken names.
    // `names` is left empty when the folder cannot be read.
    virtual FolderListing listFilesAndNames(const FileName& path, const FileNameFilter& wanted,
                                            std::vector<FileName>& names) = 0;
    // Calls changed, after names in the folder or a file's content there changed, once the
    // watch's starter has run; nullptr when no watch can be made. A folder the starter finds it
    // cannot watch (no watches left, a volume that tells nothing) tells nothing.
    virtual std::unique_ptr<FolderWatch> watchFolder(const FileName& path,
                                                     std::function<void()> changed) = 0;
};

// What the drive lists read.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    virtual std::vector<Volume> mountedVolumes() = 0;
};

// The process's current folder, with its bytes kept; empty when it cannot be read.
FileName currentFolder();

}  // namespace zubrik
