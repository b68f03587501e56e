// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

namespace zubrik {

// Whether two file names are of one shot: their base names (up to the last dot) are the same
// bytes, as a camera writes them (IMG_0001.JPG and IMG_0001.CR2), whatever the case of their
// extensions. The same rule picks the companions a picture is sent with, so a RAW file that a
// JPEG stands for in the list always travels with it; img_0001.jpg beside IMG_0001.CR2 are two
// shots, each a line of its own, rather than a RAW file hidden that would not go along.
bool sameShot(std::string_view a, std::string_view b);

// Whether the name ends in .jpg, .jpeg or .jpe, in any letter case.
bool hasJpegExtension(std::string_view name);

// A file of a folder as the file list sees it, by its name's bytes.
struct FolderFile {
    std::string_view name;
    bool picture = false;  // a name the list's pattern takes
};

// Which of a folder's files are lines of the file list, in their order: every picture; a
// camera's RAW file only when RAW files are listed and no JPEG picture of its shot is among
// the pictures, since that JPEG stands for the shot. Any other file is no line.
std::vector<bool> fileListLines(const std::vector<FolderFile>& files, bool rawFilesListed);

}  // namespace zubrik
