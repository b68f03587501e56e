// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

#include "platform/error_number.h"
#include "platform/file_identity.h"
#include "platform/files/copy_watch.h"
#include "platform/files/listing.h"

namespace zubrik {

// What a transfer may do with a file that already stands at the target path.
enum class ReplaceMode {
    Replace,       // replace it in one atomic rename; never a file whose name differs in
                   // letter case only (a memory card's other picture): FileAlreadyExists
    NeverReplace,  // fail with FileAlreadyExists rather than replace it
};

// A file kept in the desktop's trash (the freedesktop.org layout), so that undo or a file
// manager can bring it back.
struct TrashedFile {
    FileName path;      // the file in the trash's files folder
    FileName infoPath;  // its .trashinfo record
    FileIdentity kept;  // the file as it stands in the trash
    // Trash folders made for this file, outermost first: forgetting it removes them again.
    std::vector<FileName> newFolders;
    bool isSet() const { return !path.isEmpty(); }
};

// Whether the trash could keep a file about to be replaced, as far as can be told without
// trying.
enum class TrashCheck {
    Keeps,    // a trash folder of ours is there or can be made, with room for the file
    NoTrash,  // no trash folder can be used there (a link, another user's), or nothing to keep
    NoRoom,   // no room for its record, or for the copy a volume without hard links needs
};

// Every name in a folder, of any kind of entry, hidden ones too.
struct FolderNames {
    ErrorNumber error = ErrorNumber::Success;
    std::vector<FileName> names;
};

// A small file read whole.
struct WholeFile {
    ErrorNumber error = ErrorNumber::Success;
    QByteArray bytes;
};

struct TrashResult {
    ErrorNumber error = ErrorNumber::Success;
    TrashedFile trashed;  // set on success
};

struct GroupHold;
// The journal that names a group's placed files in their folder until the group stands.
struct GroupNote;

// A file placed at its target as one of a group that arrives whole (a picture and its
// companions): a copy, or for a move a second name of the source's very file within one volume
// (elsewhere a durable copy, read back against the source), the source left where it is.
// Until the group stands, one journal names all that was placed, so that the next run takes
// back the whole of what a run killed meanwhile placed.
struct PlacedFile {
    FileName source;
    FileName target;
    bool move = false;
    bool sameFile = false;  // source and target were one file: nothing was placed
    bool linked = false;    // the target is a second name of the source's file
    FileIdentity placed;    // the file at target, as placed
    ContentHash content;    // a copy's bytes; unknown for a second name
    // The source's name and the file it led to, as they were placed: only these may go.
    FileIdentity sourceEntry;
    FileIdentity sourceFile;
    std::shared_ptr<GroupHold> hold;  // the source held open for a move
};

// The file operations. Callable from any thread.
class FileSystem : public FolderSource, public VolumeSource {
public:
    ~FileSystem() override = default;

    // Files of every permission, folders and dangling links all count as existing.
    virtual bool exists(const FileName& path) = 0;
    // Gives the owner write permission, never through a symbolic link (a link is left as it
    // is). FileNotFound when nothing is there.
    virtual ErrorNumber clearAttributes(const FileName& path) = 0;
    // Puts back the bits clearAttributes last changed, if path names the very file it changed:
    // the cleared path after a failed transfer or one that went to another name, or the
    // trash's link to a file replaced since. A file that has replaced it, or bits that were
    // never changed, are left alone.
    virtual ErrorNumber restoreAttributes(const FileName& path) = 0;
    // A complete copy appears at the target or nothing changes there. `written` (if given)
    // gets the hash of the bytes the copy wrote; `watch` (if given) follows the bytes copied
    // and can stop the copy.
    virtual ErrorNumber copyFile(const FileName& source, const FileName& target, ReplaceMode mode,
                                 ContentHash* written = nullptr, CopyWatch* watch = nullptr) = 0;
    // A rename within one volume; across volumes a durable copy, then the source is deleted
    // once it is read again and still holds the bytes copied (SourceChanged otherwise, with
    // nothing at the target). `written` gets the copy's hash (also when the source was kept:
    // SourceNotDeleted), and stays unknown for a rename.
    virtual ErrorNumber moveFile(const FileName& source, const FileName& target, ReplaceMode mode,
                                 ContentHash* written = nullptr, CopyWatch* watch = nullptr) = 0;
    virtual ErrorNumber deleteFile(const FileName& path) = 0;
    // One file of a group placed at target (see PlacedFile); nothing is left there on failure.
    // `note` is the group's, made at its first file (all go into one folder), dropped with
    // the group.
    virtual ErrorNumber placeInGroup(const FileName& source, const FileName& target,
                                     ReplaceMode mode, bool move, std::shared_ptr<GroupNote>& note,
                                     PlacedFile* placed, CopyWatch* watch = nullptr) = 0;
    // Every file of the group is placed: the journal goes in one step, so nothing is taken
    // back any more, and for a move that is on disk before a source goes.
    virtual ErrorNumber groupStands(std::shared_ptr<GroupNote>& note,
                                    const std::vector<PlacedFile>& placed) = 0;
    // A move's second half, once its group stands: the source goes, only while its name still
    // stands for the file placed; SourceNotDeleted (and the source kept) otherwise.
    virtual ErrorNumber finishMove(const PlacedFile& placed) = 0;
    // Takes a placed file back while its group does not stand: the name placed goes while it
    // is still the file placed (a copy also with its bytes; a second name only while the
    // source still holds the file). The source is as it was.
    virtual ErrorNumber takeBack(const PlacedFile& placed) = 0;
    // True when both paths name one file (same path, hard link, symbolic link).
    virtual bool isSameFile(const FileName& first, const FileName& second) = 0;
    // The name itself (a link is not followed); an empty identity when nothing is there.
    virtual FileIdentity identify(const FileName& path) = 0;

    // Deletes the file only while the name still stands for it and, when `content` is known,
    // the file still holds those bytes; FileChanged otherwise.
    virtual ErrorNumber deleteIfUnchanged(const FileName& path, const FileIdentity& expected,
                                          const ContentHash& content = {}) = 0;
    // The names in a folder as they are read, no entry looked at: one read tells a cue which
    // names are taken, however many numbered names there are.
    virtual FolderNames namesIn(const FileName& folder) = 0;
    // The hash of the bytes the file holds now; unknown when it cannot be read.
    virtual ContentHash contentHash(const FileName& path) = 0;

    // Puts a file (or link) about to be replaced in the trash of its volume while leaving it where
    // it is: a hard link where the volume has them, so the replace stays one atomic rename, else a
    // complete copy.
    virtual TrashResult keepInTrash(const FileName& path) = 0;
    // Removes what a transfer killed in an earlier run left in the folder (what its journal
    // names, nothing else), once per folder per run, so that a placeholder it left under a
    // picture's name neither numbers the next copy nor shows as taken.
    virtual void removeLeftovers(const FileName& folder) = 0;
    // Whether keepInTrash could keep the file at path: makes nothing, cheap enough for a cue.
    virtual TrashCheck canKeepInTrash(const FileName& path) = 0;
    // Puts a trashed file back at path and drops its record. NeverReplace refuses a taken
    // name; Replace is for putting it back over a file this program made itself. An error
    // while the kept file stands at path is about what came after (its record, the sync).
    virtual ErrorNumber restoreFromTrash(const TrashedFile& trashed, const FileName& path,
                                         ReplaceMode mode) = 0;
    // Drops a kept file no longer needed (the replace it was kept for did not happen), and its
    // record with it; a file that cannot be removed keeps its record.
    virtual ErrorNumber forgetTrashed(const TrashedFile& trashed) = 0;

    // A small file of the user's (a slot set) written whole: to a hidden temporary beside it,
    // flushed, then renamed over the path, so that the path holds the old file or the new one,
    // never a part. A file already there is replaced (the user was asked); a folder is not.
    virtual ErrorNumber writeWholeFile(const FileName& path, const QByteArray& bytes) = 0;
    // A regular file of at most `limit` bytes read whole; PathFileAccess for anything else.
    virtual WholeFile readWholeFile(const FileName& path, qint64 limit) = 0;
    // A new folder, its name made durable; FileAlreadyExists when the name is taken.
    virtual ErrorNumber makeFolder(const FileName& path) = 0;
};

}  // namespace zubrik
