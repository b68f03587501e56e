// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>

#include "platform/files/file_system.h"

namespace zubrik::posix {

// The modification time of a claim: an empty file that holds a name for a rename that is on
// its way (1980-01-02 00:00:00 UTC, which FAT and exFAT can store). Should the program die
// between the claim and the rename, what is left at the name is an empty file of that date,
// never part of a picture.
constexpr time_t kClaimTime = 315619200;

// Renames without ever replacing an existing file; EEXIST when the name is taken. Uses
// RENAME_NOREPLACE where the file system has it, otherwise link and unlink, otherwise (FAT
// and exFAT through FUSE) claims the name with an exclusive create and renames over the
// claim. Returns 0 or an errno value.
int renameNoReplace(const char* from, const char* to);

// A rename that replaces a file at the name (one atomic step) or never does, as the mode says.
// Returns 0 or an errno value.
int renameAs(const char* from, const char* to, ReplaceMode mode);

// The same between folders held open: `from` in `fromFolder` (or AT_FDCWD) becomes the name
// `to` in `folder`, where a claim and its journal are made too, wherever that folder is now.
int renameNoReplaceAt(int fromFolder, const char* from, int folder, const char* to);
int renameAsAt(int fromFolder, const char* from, int folder, const char* to, ReplaceMode mode);

}  // namespace zubrik::posix
