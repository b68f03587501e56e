#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/error_number.h"
#include "platform/file_name.h"

namespace zubrik {

struct Volume {
    QString root;   // native path of the mount point
    QString label;  // may be empty
};

struct FolderListing {
    ErrorNumber error = ErrorNumber::Success;
    QStringList files;    // regular files (or links to them), hidden ones left out; names only
    QStringList folders;  // subfolders, hidden ones left out; names only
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

}  // namespace zubrik
