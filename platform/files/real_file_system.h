// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>
#include <mutex>
#include <optional>
#include <set>

#include "platform/files/file_system.h"

namespace zubrik {

struct CopySteps;
struct ListingWanted;
struct OpenTrash;

// The file system on this machine. Callable from any thread: what it remembers between calls
// is behind one lock.
class RealFileSystem : public virtual FileSystem {
public:
    bool exists(const FileName& path) override;
    ErrorNumber clearAttributes(const FileName& path) override;
    ErrorNumber restoreAttributes(const FileName& path) override;
    ErrorNumber copyFile(const FileName& source, const FileName& target, ReplaceMode mode,
                         ContentHash* written = nullptr, CopyWatch* watch = nullptr) override;
    ErrorNumber moveFile(const FileName& source, const FileName& target, ReplaceMode mode,
                         ContentHash* written = nullptr, CopyWatch* watch = nullptr) override;
    ErrorNumber deleteFile(const FileName& path) override;
    ErrorNumber placeInGroup(const FileName& source, const FileName& target, ReplaceMode mode,
                             bool move, std::shared_ptr<GroupNote>& note, PlacedFile* placed,
                             CopyWatch* watch = nullptr) override;
    ErrorNumber groupStands(std::shared_ptr<GroupNote>& note,
                            const std::vector<PlacedFile>& placed) override;
    ErrorNumber finishMove(const PlacedFile& placed) override;
    ErrorNumber takeBack(const PlacedFile& placed) override;
    bool isSameFile(const FileName& first, const FileName& second) override;
    FileIdentity identify(const FileName& path) override;
    ErrorNumber deleteIfUnchanged(const FileName& path, const FileIdentity& expected,
                                  const ContentHash& content = {}) override;
    ContentHash contentHash(const FileName& path) override;
    FolderNames namesIn(const FileName& folder) override;
    TrashResult keepInTrash(const FileName& path) override;
    TrashCheck canKeepInTrash(const FileName& path) override;
    void removeLeftovers(const FileName& folder) override { removeLeftoversOnce(folder.bytes()); }
    ErrorNumber restoreFromTrash(const TrashedFile& trashed, const FileName& path,
                                 ReplaceMode mode) override;
    ErrorNumber forgetTrashed(const TrashedFile& trashed) override;
    ErrorNumber writeWholeFile(const FileName& path, const QByteArray& bytes) override;
    WholeFile readWholeFile(const FileName& path, qint64 limit) override;
    ErrorNumber makeFolder(const FileName& path) override;
    FolderListing listFolder(const FileName& path) override;
    FolderListing listFiles(const FileName& path, const FileNameFilter& wanted) override;
    FolderListing listFilesAndNames(const FileName& path, const FileNameFilter& wanted,
                                    std::vector<FileName>& names) override;
    std::unique_ptr<FolderWatch> watchFolder(const FileName& path,
                                             std::function<void()> changed) override;
    std::vector<Volume> mountedVolumes() override;

protected:
    // The kind a folder entry says it is (a DT_ value) and the stat of one whose kind it does
    // not say, or that is a link: the real calls, which a test variant records, or makes
    // unknown as a volume that tells no kinds does.
    virtual unsigned char entryType(const FileName& /*folder*/, unsigned char type) { return type; }
    virtual int statEntry(int folder, const FileName& path, struct stat* info);
    // A copy has the source open and its size noted, and reads it next. A test variant
    // changes the source here.
    virtual void sourceOpened(const FileName& /*source*/) {}
    // Every byte of the source is in the copy; nothing is flushed yet.
    virtual void sourceCopied(const FileName& /*source*/) {}
    // The flush of a copy's data, of a folder's names, and the delete of a moved source: the
    // real calls, which a test variant records in order (or fails) before they run. 0 or an
    // errno value.
    virtual int syncData(int fd, const FileName& target);
    virtual int syncFolder(const FileName& folder, int held);
    virtual int deleteMovedSource(const FileName& source);

private:
    // Leftovers come only from a copy killed in an earlier run (this run removes its own), so
    // each destination folder is searched for them once, at its first transfer, rather than
    // read through on every click.
    void removeLeftoversOnce(const QByteArray& folder);
    // The same for a trash, opened and checked: its files, then its records.
    void removeTrashLeftoversOnce(const OpenTrash& trash);
    // restoreFromTrash where no rename reaches path from the trash.
    ErrorNumber restoreByCopy(const TrashedFile& trashed, const FileName& path, ReplaceMode mode);
    FolderListing readFolder(const FileName& path, const ListingWanted& wanted);
    // The steps above, for a copy from source to target.
    CopySteps copySteps(const FileName& source, const FileName& target, CopyWatch* watch);

    // What clearAttributes changed, for restoreAttributes.
    struct ClearedFile {
        QByteArray path;
        dev_t device = 0;
        ino_t inode = 0;
        mode_t bits = 0;
    };
    std::mutex mutex_;  // guards the two below
    std::optional<ClearedFile> cleared_;
    std::set<QByteArray> cleanedFolders_;
};

}  // namespace zubrik
