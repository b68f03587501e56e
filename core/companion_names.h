// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zubrik {

// A picture's companions in its folder: the files of its base name with a camera's RAW
// extension (IMG_0001.CR2 beside IMG_0001.JPG), and its XMP sidecars, IMG_0001.xmp and
// IMG_0001.JPG.xmp. The base name is matched as its bytes, the extensions in any letter case.
// Returned in the order of `names`; the picture itself is never one of them, and a name without
// a base (".jpg") has none.
std::vector<std::string> companionNames(std::string_view picture,
                                        const std::vector<std::string>& names);

// The spellings a picture's companions are usually given (each RAW extension in capitals and in
// small letters, the sidecars' .xmp and .XMP), for a cue that knows only whether a name is
// taken; the transfer itself looks at every name in the folder.
std::vector<std::string> usualCompanionNames(std::string_view picture);

// The name a companion takes beside the picture when the picture arrives as `pictureTarget`
// (both plain names): the picture's new base in place of its old one, whatever the numbering
// made of it (IMG_0001.JPG.xmp with IMG_0002.JPG -> IMG_0002.JPG.xmp).
std::string companionTargetName(std::string_view companion, std::string_view picture,
                                std::string_view pictureTarget);

// What went with a picture, as the status says it: each companion's last extension in capitals,
// once each, the RAW ones first in the alphabet's order, then XMP ("CR2", "XMP").
std::vector<std::string> companionKinds(const std::vector<std::string>& companions);

}  // namespace zubrik
