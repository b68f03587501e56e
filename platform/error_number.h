// SPDX-License-Identifier: MIT
#pragma once

namespace zubrik {

// The result of every platform operation: 0 for success, otherwise why it failed.
enum class ErrorNumber : int {
    Success = 0,
    BadFileName = 52,   // name too long or not valid on this file system
    FileNotFound = 53,  // nothing of that name exists
    DeviceIo = 57,
    FileAlreadyExists = 58,  // a "never replace" target appeared
    DiskFull = 61,
    PermissionDenied = 70,       // includes read-only volumes and immutable files
    DiskNotReady = 71,           // a volume or folder that cannot be opened
    PathFileAccess = 75,         // not a regular file, or the target is a folder
    PathNotFound = 76,           // the folder of the path does not exist
    InvalidPicture = 481,        // not a picture that can be decoded, or too large to decode
    TooLargeAtActualSize = 482,  // a part at 1:1 would take more memory than a decode may
    SourceNotDeleted = 90,       // a move put a complete copy at the target but kept its source
    NameRefused = 91,            // the target's volume cannot hold this name (":" on FAT, ...)
    SourceChanged = 92,          // the source ended early or changed while it was copied
    OldFileNotKept = 93,  // an overwrite did not happen: the trash could not keep the old file
    FileChanged = 201,    // the name no longer stands for the file expected there
    Cancelled = 202,      // the user stopped it; nothing was left at the target
};

}  // namespace zubrik
