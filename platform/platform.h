#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "platform/error_number.h"

class QWidget;

namespace zubrik {

// What a transfer may do with a file that already stands at the target path.
enum class ReplaceMode {
    Replace,       // replace it in one atomic rename; never a file whose name differs in
                   // letter case only (a memory card's other picture): FileAlreadyExists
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

struct LoadedPicture {
    ErrorNumber error = ErrorNumber::Success;
    QSize naturalSize;  // the size as shown, orientation applied
    QImage image;       // decoded at the size asked for
};

// Given a picture's natural size, the size in device pixels to decode it at.
using DecodeSizeFor = std::function<QSize(QSize naturalSize)>;

// Every operation the windows need from the system. Windows receive it by reference, so a
// test can hand them a variant that records messages and the end, or fails on purpose.
class Platform {
public:
    virtual ~Platform() = default;

    // Files of every permission, folders and dangling links all count as existing.
    virtual bool exists(const QString& path) = 0;
    // Gives the owner write permission, never through a symbolic link (a link is left as it
    // is). FileNotFound when nothing is there.
    virtual ErrorNumber clearAttributes(const QString& path) = 0;
    // Puts back the bits clearAttributes last changed at this path, if the very file it
    // changed is still there: after a failed transfer, or one that went to another name. A
    // file that has been replaced since, or bits that were never changed, are left alone.
    virtual ErrorNumber restoreAttributes(const QString& path) = 0;
    // A complete copy appears at the target or nothing changes there.
    virtual ErrorNumber copyFile(const QString& source, const QString& target,
                                 ReplaceMode mode) = 0;
    // A rename within one volume; across volumes a durable copy, then the source is deleted.
    virtual ErrorNumber moveFile(const QString& source, const QString& target,
                                 ReplaceMode mode) = 0;
    virtual ErrorNumber deleteFile(const QString& path) = 0;
    // True when both paths name one file (same path, hard link, symbolic link).
    virtual bool isSameFile(const QString& first, const QString& second) = 0;

    virtual LoadedPicture loadPicture(const QString& path, const DecodeSizeFor& sizeFor) = 0;
    virtual FolderListing listFolder(const QString& path) = 0;
    virtual std::vector<Volume> mountedVolumes() = 0;

    // Modal, title "Zubrik", the text, one OK button, no icon.
    virtual void messageBox(QWidget* parent, const QString& text) = 0;
    // Ends the process at once. A test variant records the call and returns.
    virtual void end() = 0;
};

}  // namespace zubrik
