#pragma once

#include <QString>

#include <sys/stat.h>
#include <functional>

#include "platform/files/file_system.h"

namespace zubrik {

enum class Durability {
    Flushed,  // the copy's data is on disk before its name appears
    Durable,  // and so is its name: a move deletes its source right after
};

// A complete copy appears at the target, or the target is left exactly as it was. The copy
// goes to a hidden temporary file in the target folder, which is renamed into place only
// once every byte of the source as it was opened, its extended attributes, permission bits
// and times (where the volume holds them) are written and flushed. Nothing happens when
// source and target are one file. On success `copied` (if given) is the source file that
// was copied; `sourceOpened` (if given) runs once the source is open, before its first byte
// is read.
ErrorNumber safeCopy(const FileName& source, const FileName& target, ReplaceMode mode,
                     Durability durability, struct stat* copied = nullptr,
                     const std::function<void()>& sourceOpened = {});

}  // namespace zubrik
