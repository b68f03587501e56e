#pragma once

#include <QByteArray>

#include <sys/types.h>
#include <optional>
#include <set>

#include "platform/platform.h"

namespace zubrik {

class RealPlatform : public Platform {
public:
    bool exists(const QString& path) override;
    ErrorNumber clearAttributes(const QString& path) override;
    ErrorNumber restoreAttributes(const QString& path) override;
    ErrorNumber copyFile(const QString& source, const QString& target, ReplaceMode mode) override;
    ErrorNumber moveFile(const QString& source, const QString& target, ReplaceMode mode) override;
    ErrorNumber deleteFile(const QString& path) override;
    bool isSameFile(const QString& first, const QString& second) override;
    FileIdentity identify(const QString& path) override;
    ErrorNumber deleteIfUnchanged(const QString& path, const FileIdentity& expected) override;
    TrashResult keepInTrash(const QString& path) override;
    ErrorNumber restoreFromTrash(const TrashedFile& trashed, const QString& path,
                                 ReplaceMode mode) override;
    ErrorNumber forgetTrashed(const TrashedFile& trashed) override;
    LoadedPicture loadPicture(const QString& path, const DecodeSizeFor& sizeFor) override;
    FileIdentity pictureIdentity(const QString& path) override;
    FolderListing listFolder(const QString& path) override;
    std::vector<Volume> mountedVolumes() override;
    void messageBox(QWidget* parent, const QString& text) override;
    void end() override;

protected:
    // A copy has the source open and its size noted, and reads it next. A test variant
    // changes the source here.
    virtual void sourceOpened(const QString& /*source*/) {}

private:
    // Leftovers come only from a copy killed in an earlier run (this run removes its own), so
    // each destination folder is searched for them once, at its first transfer, rather than
    // read through on every click.
    void removeLeftoversOnce(const QByteArray& folder);

    // What clearAttributes changed, for restoreAttributes.
    struct ClearedFile {
        QByteArray path;
        dev_t device = 0;
        ino_t inode = 0;
        mode_t bits = 0;
    };
    std::optional<ClearedFile> cleared_;
    std::set<QByteArray> cleanedFolders_;
};

// The one decoding allocation limit, set once at start-up.
void setPictureAllocationLimit();

}  // namespace zubrik
