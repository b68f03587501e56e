// SPDX-License-Identifier: MIT
#include "core/raw_file_name.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zubrik {
namespace {

struct NameCase {
    std::string_view name;
    bool raw;
};

TEST(RawFileName, TellsACameraRawByItsExtensionInAnyCase) {
    const std::vector<NameCase> cases = {
        {"IMG_0001.CR2", true},
        {"IMG_0001.CR3", true},
        {"DSC_0001.NEF", true},
        {"DSC00001.ARW", true},
        {"L1000001.DNG", true},
        {"DSCF0001.RAF", true},
        {"P1000001.ORF", true},
        {"P1000001.RW2", true},
        {"IMGP0001.PEF", true},
        {"SAM_0001.SRW", true},
        {"img_0001.cr2", true},
        {"Img_0001.Nef", true},
        {"a.b.dNg", true},
        {"/card/DCIM/100CANON/IMG_0001.CR2", true},
        {"IMG_0001.JPG", false},
        {"IMG_0001.CR2.xmp", false},
        {"IMG_0001.CR", false},
        {"IMG_0001.CR22", false},
        {"IMG_0001CR2", false},
        {"IMG_0001.", false},
        {".nef", false},  // a hidden file named so, no extension
        {"/photos/.dng", false},
        {"/shoot.CR2/IMG_0001.JPG", false},  // a folder's dot is not the file's extension
        {"", false},
        {"IMG_0001.\xC3\x8E"
         "ef",
         false},  // a letter outside ASCII never folds into one
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(hasRawExtension(c.name), c.raw) << c.name;
    }
}

}  // namespace
}  // namespace zubrik
