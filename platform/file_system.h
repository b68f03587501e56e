#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/error_number.h"
#include "platform/file_identity.h"

namespace zubrik {

// What a transfer may do with a file that already stands at the target path.
enum class ReplaceMode {
    Replace,       // replace it in one atomic rename
    NeverReplace,  // fail with FileAlreadyExists rather than replace it
};

struct Volume {
    QString root;   // native path of the mount point
    QString label;  // may be empty
};

struct FolderListing {
    ErrorNumber error = ErrorNumber::Success;
    QStringList files;    // regular files (or links to them), hidden ones left out; names only
    QStringList folders;  // subfolders, hidden ones left out; names only
};

// The file operations: on the GUI thread only.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Files of every permission, folders and dangling links all count as existing.
    virtual bool exists(const QString& path) = 0;
    // Gives the owner write permission. FileNotFound when nothing is there.
    virtual ErrorNumber clearAttributes(const QString& path) = 0;
    // A complete copy appears at the target or nothing changes there.
    virtual ErrorNumber copyFile(const QString& source, const QString& target,
                                 ReplaceMode mode) = 0;
    // A rename within one volume; across volumes a durable copy, then the source is deleted.
    virtual ErrorNumber moveFile(const QString& source, const QString& target,
                                 ReplaceMode mode) = 0;
    virtual ErrorNumber deleteFile(const QString& path) = 0;
    // True when both paths name one file (same path, hard link, symbolic link).
    virtual bool isSameFile(const QString& first, const QString& second) = 0;
    // The name itself (a link is not followed); an empty identity when nothing is there.
    virtual FileIdentity identify(const QString& path) = 0;

    virtual FolderListing listFolder(const QString& path) = 0;
    virtual std::vector<Volume> mountedVolumes() = 0;
};

}  // namespace zubrik
