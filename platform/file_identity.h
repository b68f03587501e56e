// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace zubrik {

// Which file a name stood for at one moment: a file replaced, rewritten or touched since has
// another identity.
struct FileIdentity {
    enum class Kind { File, Link, Folder, Other };

    bool exists = false;
    Kind kind = Kind::Other;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The bytes a copy wrote, as a 64-bit XXH3: a file rewritten in place keeps its identity on
// volumes that leave its time alone (FAT through FUSE), but not its content. Unknown for a
// file that was renamed rather than copied.
struct ContentHash {
    bool known = false;
    std::uint64_t value = 0;

    bool operator==(const ContentHash&) const = default;
};

}  // namespace zubrik
