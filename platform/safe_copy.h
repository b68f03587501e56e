#pragma once

#include <QString>

#include "platform/platform.h"

namespace zubrik {

enum class Durability {
    Flushed,  // the copy's data is on disk before its name appears
    Durable,  // and so is its name: a move deletes its source right after
};

// A complete copy appears at the target, or the target is left exactly as it was. The copy
// goes to a hidden temporary file in the target folder, which is renamed into place only
// once every byte, the permission bits and the modification time are written and flushed.
// Nothing happens when source and target are one file.
ErrorNumber safeCopy(const QString& source, const QString& target, ReplaceMode mode,
                     Durability durability);

}  // namespace zubrik
