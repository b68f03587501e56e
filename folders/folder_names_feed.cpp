// SPDX-License-Identifier: MIT
#include "folders/folder_names_feed.h"

#include <utility>

namespace zubrik {

void FolderNamesFeed::setFollowed(const FileName& folder) {
    const FileName now = folder.cleaned();
    if (now == followed_) return;
    const FileName before = std::exchange(followed_, now);
    emit followedChanged(before, now);
}

}  // namespace zubrik
