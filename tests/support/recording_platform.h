// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "tests/support/real_platform.h"

namespace zubrik {

enum class Operation {
    Exists,
    ClearAttributes,
    CopyFile,
    MoveFile,
    DeleteFile,
    LoadPicture,
    LoadRegion,
    ReadFacts,    // a staged failure gives facts of which nothing is known
    ListFolder,   // any listing: every entry, the files a filter accepts, with the names or not
    WatchFolder,  // a staged failure: the folder cannot be watched
    StatEntry,    // a listing asks a folder entry's kind (recorded with the entry's path)
    Identify,
    KeepInTrash,
    RestoreAttributes,
    ForgetTrashed,
    CanKeepInTrash,  // DiskFull stages "no room", any other error "no trash"
    SourceOpened,    // a copy has opened its source and reads it next
    SourceCopied,    // a copy has written the last byte of its source, and flushes next
    // The steps below record their path (the copy's target, the folder, the moved source);
    // a staged failure makes them fail with EIO, whatever number was given.
    SyncData,           // a copy flushes its data, before its name appears
    SyncFolder,         // a folder's names are made durable
    DeleteMovedSource,  // a move across volumes deletes its source
    NamesIn,            // the names of a slot's folder are read for its cue
    PictureIdentity,    // the file a picture stands for is looked at
    IsSameFile,         // recorded with the second path; a staged failure answers "not the same"
    MountedVolumes,     // a drive list reads the volumes (recorded with an empty path)
    RemoveLeftovers,    // what a killed run left in a folder is cleared (recorded with the folder)
    WriteWholeFile,
    ReadWholeFile,
    MakeFolder,
    LoadThumbnail,  // a file's EXIF thumbnail read from its head
};

// A hook set by a test on the GUI thread and called from any thread: a decode ahead may be
// running while it is set.
class OperationHook {
public:
    using Function = std::function<void(Operation, const FileName& path)>;

    OperationHook& operator=(Function function);
    void operator()(Operation operation, const FileName& path) const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Function> function_;
};

// The real platform, except that message boxes and the end are recorded instead of shown or
// carried out, a chosen operation can be made to fail with a chosen number, and a hook can
// act just before an operation runs (to stage a race). The mounted volumes are the root and
// extraVolumes, whatever the machine has mounted. The counts and staged failures may be used
// from decoding threads too; the messages and the end stay on the GUI thread.
class RecordingPlatform : public RealPlatform {
public:
    QStringList messages;
    // Run while a message box is "open", as the modal box's own event loop would run the
    // window meanwhile; and the most boxes that were open at once.
    std::function<void()> whileMessageOpen;
    int mostMessagesOpen = 0;
    std::atomic<int> endCalls = 0;
    int beeps = 0;
    // As on a volume whose folders do not say their entries' kinds (DT_UNKNOWN).
    std::atomic<bool> noEntryTypes = false;
    std::vector<Volume> extraVolumes;
    OperationHook beforeOperation;
    // Reads of a thumbnail that have ended, for a test that waits until one is over.
    std::atomic<int> thumbnailsRead = 0;

    // Every later call of the operation fails with the error, without touching anything.
    void failWith(Operation operation, ErrorNumber error);
    void clearFailures();
    int calls(Operation operation) const;
    // Calls of the operation on that path (for a copy or move: the target).
    int calls(Operation operation, const FileName& path) const;

    bool exists(const FileName& path) override;
    FileIdentity identify(const FileName& path) override;
    bool isSameFile(const FileName& first, const FileName& second) override;
    TrashResult keepInTrash(const FileName& path) override;
    TrashCheck canKeepInTrash(const FileName& path) override;
    ErrorNumber clearAttributes(const FileName& path) override;
    ErrorNumber restoreAttributes(const FileName& path) override;
    ErrorNumber forgetTrashed(const TrashedFile& trashed) override;
    ErrorNumber writeWholeFile(const FileName& path, const QByteArray& bytes) override;
    WholeFile readWholeFile(const FileName& path, qint64 limit) override;
    ErrorNumber makeFolder(const FileName& path) override;
    ErrorNumber copyFile(const FileName& source, const FileName& target, ReplaceMode mode,
                         ContentHash* written = nullptr, CopyWatch* watch = nullptr) override;
    ErrorNumber moveFile(const FileName& source, const FileName& target, ReplaceMode mode,
                         ContentHash* written = nullptr, CopyWatch* watch = nullptr) override;
    ErrorNumber deleteFile(const FileName& path) override;
    // Counted and failed as a move or a copy.
    ErrorNumber placeInGroup(const FileName& source, const FileName& target, ReplaceMode mode,
                             bool move, std::shared_ptr<GroupNote>& note, PlacedFile* placed,
                             CopyWatch* watch = nullptr) override;
    LoadedPicture loadPicture(const FileName& path, const DecodeSizeFor& sizeFor) override;
    FileIdentity pictureIdentity(const FileName& path) override;
    PictureFacts readFacts(const FileName& path) override;
    LoadedPicture loadRegion(const FileName& path, QRect region, QSize size) override;
    Thumbnail loadThumbnail(const FileName& path, const DecodeSizeFor& sizeFor) override;
    FolderListing listFolder(const FileName& path) override;
    FolderNames namesIn(const FileName& folder) override;
    void removeLeftovers(const FileName& folder) override;
    FolderListing listFiles(const FileName& path, const FileNameFilter& wanted) override;
    FolderListing listFilesAndNames(const FileName& path, const FileNameFilter& wanted,
                                    std::vector<FileName>& names) override;
    std::unique_ptr<FolderWatch> watchFolder(const FileName& path,
                                             std::function<void()> changed) override;
    std::vector<Volume> mountedVolumes() override;
    void messageBox(QWidget* parent, const QString& text) override;
    void beep() override;
    void end() override;

protected:
    void sourceOpened(const FileName& source) override;
    void sourceCopied(const FileName& source) override;
    int syncData(int fd, const FileName& target) override;
    int syncFolder(const FileName& folder, int held) override;
    int deleteMovedSource(const FileName& source) override;
    unsigned char entryType(const FileName& folder, unsigned char type) override;
    int statEntry(int folder, const FileName& path, struct stat* info) override;

private:
    // Counts the call, runs the hook, and gives the staged failure if there is one.
    std::optional<ErrorNumber> enter(Operation operation, const FileName& path);

    int messagesOpen_ = 0;
    mutable std::mutex mutex_;  // guards the maps
    std::map<Operation, ErrorNumber> failures_;
    std::map<Operation, int> calls_;
    std::map<std::pair<Operation, FileName>, int> callsOnPath_;
};

}  // namespace zubrik
