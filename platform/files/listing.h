// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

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

// What the folder and file lists read: one listing at a time.
class FolderSource {
public:
    virtual ~FolderSource() = default;
    virtual FolderListing listFolder(const FileName& path) = 0;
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
