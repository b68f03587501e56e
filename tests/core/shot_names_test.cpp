// SPDX-License-Identifier: MIT
#include "core/shot_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zubrik {
namespace {

struct PairCase {
    std::string_view a;
    std::string_view b;
    bool sameShot;
};

TEST(ShotNames, NamesAreOneShotByTheBytesOfTheirBaseName) {
    const std::vector<PairCase> cases = {
        {"IMG_0001.JPG", "IMG_0001.CR2", true},
        {"IMG_0001.jpg", "IMG_0001.cr2", true},  // the extensions' case is theirs
        {"img_0001.jpg", "img_0001.NEF", true},
        // Another case in the base is another name, as the companions sent with a picture.
        {"img_0001.jpg", "IMG_0001.CR2", false},
        {"IMG_0001.JPG", "img_0001.cr2", false},
        {"Img_0001.Jpg", "iMG_0001.Nef", false},
        {"a.b.jpg", "a.b.DNG", true},  // the base name runs to the last dot
        {"IMG_0001.JPG", "IMG_0002.CR2", false},
        {"IMG_0001-1.JPG", "IMG_0001.CR2", false},  // a numbered copy is a shot of its own
        {"IMG_0001.JPG", "IMG_00011.CR2", false},
        {"IMG_0001.JPG", "IMG_0001.JPG.CR2", false},
        {"a.jpg", "b.jpg", false},
        // Bytes outside ASCII too.
        {"\xC3\x89t\xC3\xA9.jpg", "\xC3\x89t\xC3\xA9.NEF", true},
        {"\xC3\x89t\xC3\xA9.jpg", "\xC3\xA9t\xC3\xA9.NEF", false},
        {"\xC3\x8E.jpg", "\xC3\xAE.NEF", false},
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(sameShot(c.a, c.b), c.sameShot) << c.a << " / " << c.b;
        EXPECT_EQ(sameShot(c.b, c.a), c.sameShot) << c.b << " / " << c.a;
    }
}

TEST(ShotNames, TellsAJpegByItsExtensionInAnyCase) {
    const std::vector<std::pair<std::string_view, bool>> cases = {
        {"a.jpg", true},  {"A.JPG", true},   {"a.JPEG", true}, {"a.jpe", true},
        {"a.Jpe", true},  {"a.jpgx", false}, {"a.jp", false},  {"a.gif", false},
        {"a.bmp", false}, {".jpg", false},   {"jpg", false},   {"a.jpg.xmp", false},
        {"a.CR2", false}, {"", false},
    };
    for (const auto& [name, jpeg] : cases) EXPECT_EQ(hasJpegExtension(name), jpeg) << name;
}

struct FolderCase {
    const char* what;
    std::vector<FolderFile> files;
    std::vector<bool> linesWithRawFiles;
};

TEST(ShotNames, ARawFileIsALineOnlyWithoutAJpegOfItsShot) {
    // A picture is a name the list's pattern takes ("*.gif;*.jpg;*.bmp").
    const std::vector<FolderCase> cases = {
        {"a RAW file alone", {{"IMG_0001.CR2", false}}, {true}},
        {"a RAW file beside its JPEG",
         {{"IMG_0001.CR2", false}, {"IMG_0001.JPG", true}},
         {false, true}},
        {"beside its JPEG, the extensions in other cases",
         {{"IMG_0001.cr2", false}, {"IMG_0001.Jpg", true}},
         {false, true}},
        {"beside a JPEG whose base differs in case: two shots",
         {{"IMG_0001.CR2", false}, {"img_0001.jpg", true}},
         {true, true}},
        {"two RAW files of one shot beside its JPEG",
         {{"IMG_0001.CR2", false}, {"IMG_0001.CR3", false}, {"IMG_0001.JPG", true}},
         {false, false, true}},
        {"two RAW files of one shot, no JPEG",
         {{"IMG_0001.CR2", false}, {"IMG_0001.DNG", false}},
         {true, true}},
        {"beside a JPEG of another shot",
         {{"IMG_0001.NEF", false}, {"IMG_0002.JPG", true}},
         {true, true}},
        // Only a JPEG stands for the shot: a GIF or BMP of its name is another picture.
        {"beside a BMP and a GIF of its shot",
         {{"IMG_0001.ARW", false}, {"IMG_0001.bmp", true}, {"IMG_0001.gif", true}},
         {true, true, true}},
        // A JPEG the list does not show (.jpeg is not in its pattern) cannot stand for it.
        {"beside a .jpeg the pattern does not take",
         {{"IMG_0001.RAF", false}, {"IMG_0001.jpeg", false}},
         {true, false}},
        {"beside a .jpeg the pattern takes",
         {{"IMG_0001.RAF", false}, {"IMG_0001.jpeg", true}},
         {false, true}},
        {"beside a numbered copy of its JPEG",
         {{"IMG_0001.ORF", false}, {"IMG_0001-1.JPG", true}, {"IMG_0001 (2).JPG", true}},
         {true, true, true}},
        {"a sidecar and other files are never lines",
         {{"IMG_0001.xmp", false},
          {"IMG_0001.CR2.xmp", false},
          {"notes.txt", false},
          {"IMG_0001.PEF", false}},
         {false, false, false, true}},
        {"every RAW extension, any case",
         {{"a.cr2", false},
          {"b.Cr3", false},
          {"c.nef", false},
          {"d.ARW", false},
          {"e.dng", false},
          {"f.raf", false},
          {"g.ORF", false},
          {"h.rw2", false},
          {"i.PEF", false},
          {"j.srw", false}},
         {true, true, true, true, true, true, true, true, true, true}},
        {"a RAW file the pattern takes is a picture",
         {{"IMG_0001.DNG", true}, {"IMG_0001.JPG", true}},
         {true, true}},
        {"an empty folder", {}, {}},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fileListLines(c.files, true), c.linesWithRawFiles);
        // Without RAW files listed, the pictures are the lines, as ever.
        std::vector<bool> pictures;
        for (const FolderFile& file : c.files) pictures.push_back(file.picture);
        EXPECT_EQ(fileListLines(c.files, false), pictures);
    }
}

}  // namespace
}  // namespace zubrik
