// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

namespace zubrik {

// Gives the copy the source's extended attributes (user tags, ACLs, ...), permission bits
// and times, each where the target's volume can hold it: what FAT or a file system without
// extended attributes refuses is left out, as GNU cp and mv do. Returns 0, or the errno of
// a failing device (EIO, a full disk).
int copyMetadata(int from, int to, const struct stat& source);

// Gives the file just renamed to the path (in the folder held by `folder`, or AT_FDCWD) the
// source's times again where the rename gave it new ones (fusefat dates a renamed file to the
// moment of the rename). Best effort.
void keepTimesAfterRename(int folder, const char* path, const struct stat& source);

}  // namespace zubrik
