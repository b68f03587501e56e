// SPDX-License-Identifier: MIT
#include "core/path_join.h"

namespace zubrik {

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    // A root folder is all separators; trimming it to nothing still leaves the one we add.
    std::string::size_type folderEnd = folder.find_last_not_of('/');
    folderEnd = folderEnd == std::string::npos ? 0 : folderEnd + 1;
    std::string::size_type nameStart = name.find_first_not_of('/');
    if (nameStart == std::string::npos) {
        nameStart = name.size();
    }

    std::string path;
    path.reserve(folderEnd + 1 + (name.size() - nameStart));
    path.append(folder, 0, folderEnd);
    path.push_back('/');
    path.append(name, nameStart, std::string::npos);
    return path;
}

}  // namespace zubrik
