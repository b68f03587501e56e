// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <sys/stat.h>
#include <functional>

#include "platform/files/file_system.h"

namespace zubrik {

enum class Durability {
    Flushed,  // the copy's data is on disk before its name appears
    Durable,  // and so is its name
    // Durable, and the source, read once more before the copy takes its name, must hash as
    // the copy did: a move deletes its source right after, and a source rewritten in place
    // (same size, and on FAT through FUSE the same time) would leave a torn copy in its stead.
    Moved,
};

// What a copy does at its steps, so that a caller can watch them; unset ones do the real
// thing.
struct CopySteps {
    std::function<void()> sourceOpened;   // the source is open, its first byte next
    std::function<void()> sourceCopied;   // its last byte is written, the flush next
    std::function<int(int fd)> syncData;  // flushes the copy's data: 0 or errno
    // Makes a placed name durable in the folder held open (its path for the record).
    std::function<int(int folder, const QByteArray& path)> syncFolder;
    CopyWatch* watch = nullptr;  // follows the bytes, may stop the copy
};

// The source as it was copied: its status when opened and the hash of the bytes written.
struct CopiedFile {
    struct stat source {};
    ContentHash content;
};

// A complete copy appears at the target, or the target is left exactly as it was. The copy
// goes to a hidden temporary file in the target folder, which is renamed into place only
// once every byte of the source as it was opened, its extended attributes, permission bits
// and times (where the volume holds them) are written and flushed. Nothing happens when
// source and target are one file. On success `copied` (if given) is the source file that
// was copied; the bytes are hashed only for it or for a move.
ErrorNumber safeCopy(const FileName& source, const FileName& target, ReplaceMode mode,
                     Durability durability, CopiedFile* copied = nullptr,
                     const CopySteps& steps = {});

}  // namespace zubrik
