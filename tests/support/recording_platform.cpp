// SPDX-License-Identifier: MIT
#include "tests/support/recording_platform.h"

#include <algorithm>

#include <dirent.h>
#include <cerrno>
#include <utility>

namespace zubrik {

// Wraps the real platform so that a test can count its operations, run code at the start of one,
// or make one fail. Apart from entryType(), messageBox() and end(), the overrides go through
// enter(), which counts the call, runs the beforeOperation hook and then looks up a staged
// failure. An override that heeds the failure returns it without running the real operation.
// Counts and failures share one mutex and the hook has its own, so a worker and the test's thread
// can use them together.
OperationHook& OperationHook::operator=(Function function) {
    // An empty function, as after assigning nullptr, is stored as a null pointer, which the call
    // operator skips.
    auto shared = function ? std::make_shared<const Function>(std::move(function)) : nullptr;
    const std::lock_guard lock(mutex_);
    function_ = std::move(shared);
    return *this;
}

// Takes its own share of the function, which keeps it alive if another thread replaces the hook
// during the call. Replacing the hook does not wait for such a call, so what the function captures
// must outlive it.
void OperationHook::operator()(Operation operation, const FileName& path) const {
    std::shared_ptr<const Function> function;
    {
        const std::lock_guard lock(mutex_);
        function = function_;
    }
    // Outside the lock: a hook may set another.
    if (function) (*function)(operation, path);
}

// The failure holds for the operation on any path and for repeated calls, until clearFailures();
// staging another error for the same operation replaces it.
void RecordingPlatform::failWith(Operation operation, ErrorNumber error) {
    const std::lock_guard lock(mutex_);
    failures_[operation] = error;
}

// Only the staged failures go; the call counts stay.
void RecordingPlatform::clearFailures() {
    const std::lock_guard lock(mutex_);
    failures_.clear();
}

int RecordingPlatform::calls(Operation operation) const {
    const std::lock_guard lock(mutex_);
    const auto found = calls_.find(operation);
    return found == calls_.end() ? 0 : found->second;
}

// For an operation with two paths, the path counted is the one its override gives to enter(): the
// target for copyFile() and moveFile(), the second for isSameFile().
int RecordingPlatform::calls(Operation operation, const FileName& path) const {
    const std::lock_guard lock(mutex_);
    const auto found = callsOnPath_.find({operation, path});
    return found == callsOnPath_.end() ? 0 : found->second;
}

// The count is raised before the hook runs, so a hook that asks for it sees the current call
// included, and a call that then fails is counted too.
std::optional<ErrorNumber> RecordingPlatform::enter(Operation operation, const FileName& path) {
    {
        const std::lock_guard lock(mutex_);
        ++calls_[operation];
        ++callsOnPath_[{operation, path}];
    }
    // Outside the lock: a hook may stage a failure or ask for a count.
    beforeOperation(operation, path);
    // Looked up after the hook, so a failure staged there hits this very call: a hook that runs
    // failWith(CopyFile, DiskFull) during a copy makes that copy return DiskFull.
    const std::lock_guard lock(mutex_);
    const auto found = failures_.find(operation);
    return found == failures_.end() ? std::nullopt : std::optional(found->second);
}

ErrorNumber RecordingPlatform::writeWholeFile(const FileName& path, const QByteArray& bytes) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::WriteWholeFile, path)) {
        return *failure;
    }
    return RealPlatform::writeWholeFile(path, bytes);
}

WholeFile RecordingPlatform::readWholeFile(const FileName& path, qint64 limit) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::ReadWholeFile, path)) {
        return {*failure, {}};
    }
    return RealPlatform::readWholeFile(path, limit);
}

ErrorNumber RecordingPlatform::makeFolder(const FileName& path) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::MakeFolder, path)) {
        return *failure;
    }
    return RealPlatform::makeFolder(path);
}

// The result of enter() is dropped: the call is counted and the hook runs, but a staged failure
// changes nothing. The same goes for identify() and removeLeftovers().
bool RecordingPlatform::exists(const FileName& path) {
    enter(Operation::Exists, path);
    return RealPlatform::exists(path);
}

FileIdentity RecordingPlatform::identify(const FileName& path) {
    enter(Operation::Identify, path);
    return RealPlatform::identify(path);
}

bool RecordingPlatform::isSameFile(const FileName& first, const FileName& second) {
    if (enter(Operation::IsSameFile, second)) return false;
    return RealPlatform::isSameFile(first, second);
}

TrashResult RecordingPlatform::keepInTrash(const FileName& path) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::KeepInTrash, path)) {
        return TrashResult{*failure, {}};
    }
    return RealPlatform::keepInTrash(path);
}

TrashCheck RecordingPlatform::canKeepInTrash(const FileName& path) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::CanKeepInTrash, path)) {
        // The answer has no error number, so a staged DiskFull is told as NoRoom and any other
        // error as NoTrash.
        return *failure == ErrorNumber::DiskFull ? TrashCheck::NoRoom : TrashCheck::NoTrash;
    }
    return RealPlatform::canKeepInTrash(path);
}

ErrorNumber RecordingPlatform::clearAttributes(const FileName& path) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::ClearAttributes, path)) {
        return *failure;
    }
    return RealPlatform::clearAttributes(path);
}

ErrorNumber RecordingPlatform::restoreAttributes(const FileName& path) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::RestoreAttributes, path)) {
        return *failure;
    }
    return RealPlatform::restoreAttributes(path);
}

ErrorNumber RecordingPlatform::forgetTrashed(const TrashedFile& trashed) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::ForgetTrashed, trashed.path)) {
        return *failure;
    }
    return RealPlatform::forgetTrashed(trashed);
}

ErrorNumber RecordingPlatform::copyFile(const FileName& source, const FileName& target,
                                        ReplaceMode mode, ContentHash* written, CopyWatch* watch) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::CopyFile, target)) {
        // The hash is reset so that a caller reusing its variable does not take an earlier copy's
        // hash for this one's.
        if (written != nullptr) *written = ContentHash{};
        return *failure;
    }
    return RealPlatform::copyFile(source, target, mode, written, watch);
}

ErrorNumber RecordingPlatform::moveFile(const FileName& source, const FileName& target,
                                        ReplaceMode mode, ContentHash* written, CopyWatch* watch) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::MoveFile, target)) {
        if (written != nullptr) *written = ContentHash{};
        return *failure;
    }
    return RealPlatform::moveFile(source, target, mode, written, watch);
}

ErrorNumber RecordingPlatform::placeInGroup(const FileName& source, const FileName& target,
                                            ReplaceMode mode, bool move,
                                            std::shared_ptr<GroupNote>& note, PlacedFile* placed,
                                            CopyWatch* watch) {
    if (const std::optional<ErrorNumber> failure =
            enter(move ? Operation::MoveFile : Operation::CopyFile, target)) {
        *placed = PlacedFile{};
        return *failure;
    }
    return RealPlatform::placeInGroup(source, target, mode, move, note, placed, watch);
}

void RecordingPlatform::removeLeftovers(const FileName& folder) {
    enter(Operation::RemoveLeftovers, folder);
    RealPlatform::removeLeftovers(folder);
}

FolderNames RecordingPlatform::namesIn(const FileName& folder) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::NamesIn, folder)) {
        return FolderNames{*failure, {}};
    }
    return RealPlatform::namesIn(folder);
}

ErrorNumber RecordingPlatform::deleteFile(const FileName& path) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::DeleteFile, path)) {
        return *failure;
    }
    return RealPlatform::deleteFile(path);
}

LoadedPicture RecordingPlatform::loadPicture(const FileName& path, const DecodeSizeFor& sizeFor) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::LoadPicture, path)) {
        return LoadedPicture{*failure, {}, {}};
    }
    return RealPlatform::loadPicture(path, sizeFor);
}

FileIdentity RecordingPlatform::pictureIdentity(const FileName& path) {
    // There is no error to return here, so a staged failure shows as an empty identity, whichever
    // error was staged.
    if (enter(Operation::PictureIdentity, path)) return {};
    return RealPlatform::pictureIdentity(path);
}

PictureFacts RecordingPlatform::readFacts(const FileName& path) {
    if (enter(Operation::ReadFacts, path)) return {};
    return RealPlatform::readFacts(path);
}

Thumbnail RecordingPlatform::loadThumbnail(const FileName& path, const DecodeSizeFor& sizeFor) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::LoadThumbnail, path)) {
        return Thumbnail{LoadedPicture{*failure, {}, {}}, {}};
    }
    Thumbnail read = RealPlatform::loadThumbnail(path, sizeFor);
    ++thumbnailsRead;
    return read;
}

LoadedPicture RecordingPlatform::loadRegion(const FileName& path, QRect region, QSize size) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::LoadRegion, path)) {
        return LoadedPicture{*failure, {}, {}};
    }
    return RealPlatform::loadRegion(path, region, size);
}

FolderListing RecordingPlatform::listFolder(const FileName& path) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::ListFolder, path)) {
        return FolderListing{*failure, {}, {}};
    }
    return RealPlatform::listFolder(path);
}

FolderListing RecordingPlatform::listFiles(const FileName& path, const FileNameFilter& wanted) {
    // Counted as ListFolder, like listFolder(), so one staged failure or hook covers both ways of
    // listing.
    if (const std::optional<ErrorNumber> failure = enter(Operation::ListFolder, path)) {
        return FolderListing{*failure, {}, {}};
    }
    return RealPlatform::listFiles(path, wanted);
}

FolderListing RecordingPlatform::listFilesAndNames(const FileName& path,
                                                   const FileNameFilter& wanted,
                                                   std::vector<FileName>& names) {
    if (const std::optional<ErrorNumber> failure = enter(Operation::ListFolder, path)) {
        names.clear();
        return FolderListing{*failure, {}, {}};
    }
    return RealPlatform::listFilesAndNames(path, wanted, names);
}

std::unique_ptr<FolderWatch> RecordingPlatform::watchFolder(const FileName& path,
                                                            std::function<void()> changed) {
    // On a staged failure no watch exists and the changed callback is dropped uncalled.
    if (enter(Operation::WatchFolder, path)) return nullptr;
    return RealPlatform::watchFolder(path, std::move(changed));
}

// Setting noEntryTypes imitates a file system whose directory entries carry no type. This does not
// go through enter(), so it is neither counted nor hooked.
unsigned char RecordingPlatform::entryType(const FileName& folder, unsigned char type) {
    if (noEntryTypes) return DT_UNKNOWN;
    return RealPlatform::entryType(folder, type);
}

int RecordingPlatform::statEntry(int folder, const FileName& path, struct stat* info) {
    // The result is an errno value, so any staged error becomes EIO, as in the sync and delete
    // steps below.
    if (enter(Operation::StatEntry, path)) return EIO;
    return RealPlatform::statEntry(folder, path, info);
}

std::vector<Volume> RecordingPlatform::mountedVolumes() {
    enter(Operation::MountedVolumes, FileName());
    // Never the machine's own mount table: tests running beside this one mount and unmount
    // volumes of their own all the time.
    std::vector<Volume> volumes{Volume{FileName::fromBytes("/"), QString()}};
    // The root comes first, so the list is never empty, even without extra volumes.
    volumes.insert(volumes.end(), extraVolumes.begin(), extraVolumes.end());
    return volumes;
}

void RecordingPlatform::messageBox(QWidget*, const QString& text) {
    messages.append(text);
    mostMessagesOpen = std::max(mostMessagesOpen, ++messagesOpen_);
    if (whileMessageOpen) whileMessageOpen();
    --messagesOpen_;
}

void RecordingPlatform::beep() { ++beeps; }

// Only counted, without calling the real end().
void RecordingPlatform::end() { ++endCalls; }

// Nothing is returned, so a staged failure has no effect; the call serves for counting and as a
// point where a hook can act.
void RecordingPlatform::sourceOpened(const FileName& source) {
    enter(Operation::SourceOpened, source);
}

void RecordingPlatform::sourceCopied(const FileName& source) {
    enter(Operation::SourceCopied, source);
}

int RecordingPlatform::syncData(int fd, const FileName& target) {
    if (enter(Operation::SyncData, target)) return EIO;
    return RealPlatform::syncData(fd, target);
}

int RecordingPlatform::syncFolder(const FileName& folder, int held) {
    if (enter(Operation::SyncFolder, folder)) return EIO;
    return RealPlatform::syncFolder(folder, held);
}

int RecordingPlatform::deleteMovedSource(const FileName& source) {
    // On a staged failure the real deletion is not run, so the source stays in place.
    if (enter(Operation::DeleteMovedSource, source)) return EIO;
    return RealPlatform::deleteMovedSource(source);
}

}  // namespace zubrik
