// SPDX-License-Identifier: MIT
#include "core/companion_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace zubrik {
namespace {

using Names = std::vector<std::string>;

struct CompanionCase {
    std::string picture;
    Names folder;
    Names companions;
};

TEST(CompanionNames, FindsTheRawFilesAndSidecarsOfThePicturesBaseName) {
    const std::vector<CompanionCase> cases = {
        {"IMG_0001.JPG",
         {"IMG_0001.JPG", "IMG_0001.CR2", "IMG_0001.xmp"},
         {"IMG_0001.CR2", "IMG_0001.xmp"}},
        {"IMG_0001.JPG",
         {"IMG_0001.JPG.xmp", "IMG_0001.jpg.XMP"},
         {"IMG_0001.JPG.xmp", "IMG_0001.jpg.XMP"}},
        {"DSC_0001.jpg",
         {"DSC_0001.nef", "DSC_0001.NEF", "DSC_0001.Xmp"},
         {"DSC_0001.nef", "DSC_0001.NEF", "DSC_0001.Xmp"}},
        // Every RAW extension goes; nothing else of the same base does.
        {"a.jpg",
         {"a.CR3", "a.ARW", "a.DNG", "a.RAF", "a.ORF", "a.RW2", "a.PEF", "a.SRW", "a.gif", "a.txt",
          "a.jpeg", "a.THM"},
         {"a.CR3", "a.ARW", "a.DNG", "a.RAF", "a.ORF", "a.RW2", "a.PEF", "a.SRW"}},
        // The base is matched as its bytes: another frame, or a longer name, is no companion.
        {"IMG_0001.JPG", {"IMG_0002.CR2", "IMG_00011.CR2", "img_0001.CR2", "IMG_0001 .CR2"}, {}},
        {"IMG_0001.JPG", {"IMG_0001.CR2.xmp", "IMG_0001.GIF.xmp", "IMG_0001.xmp.xmp"}, {}},
        {"IMG_0001.JPG", {"IMG_0001", "IMG_0001.", "IMG_0001.xm", "IMG_0001.xmpp"}, {}},
        // A RAW file listed alone takes its own sidecars.
        {"IMG_0009.CR2",
         {"IMG_0009.CR2", "IMG_0009.xmp", "IMG_0009.CR2.xmp", "IMG_0009.JPG.xmp"},
         {"IMG_0009.xmp", "IMG_0009.CR2.xmp"}},
        // A dot inside the base name, and bytes that are not UTF-8.
        {"a.b.jpg", {"a.b.cr2", "a.cr2", "a.b.jpg.xmp"}, {"a.b.cr2", "a.b.jpg.xmp"}},
        {"\x93\xfa.jpg", {"\x93\xfa.CR2", "\x93\xfb.CR2"}, {"\x93\xfa.CR2"}},
        // Without a base there is nothing of its name.
        {".jpg", {".cr2", ".xmp", ".jpg.xmp"}, {}},
        {"noextension", {"noextension.CR2", "noextension.xmp"}, {}},
    };
    for (const CompanionCase& c : cases) {
        EXPECT_EQ(companionNames(c.picture, c.folder), c.companions) << c.picture;
    }
}

struct TargetCase {
    std::string companion;
    std::string picture;
    std::string pictureTarget;
    std::string target;
};

TEST(CompanionNames, TakeThePicturesNewBaseName) {
    const std::vector<TargetCase> cases = {
        {"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0001.JPG", "IMG_0001.CR2"},
        {"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0002.CR2"},
        {"IMG_0001.xmp", "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0002.xmp"},
        {"IMG_0001.JPG.xmp", "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0002.JPG.xmp"},
        {"IMG_0001.jpg.XMP", "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0002.jpg.XMP"},
        {"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0001-1.JPG", "IMG_0001-1.CR2"},
        {"photo.nef", "photo.jpg", "photo0001.jpg", "photo0001.nef"},
        {"a.b.cr2", "a.b.jpg", "a.b0003.jpg", "a.b0003.cr2"},
    };
    for (const TargetCase& c : cases) {
        EXPECT_EQ(companionTargetName(c.companion, c.picture, c.pictureTarget), c.target)
            << c.companion << " -> " << c.pictureTarget;
    }
}

TEST(CompanionNames, TheUsualSpellingsAreEachCompanionOfThePicture) {
    const std::vector<std::pair<std::string, Names>> cases = {
        {"IMG_0001.JPG",
         {"IMG_0001.CR2", "IMG_0001.cr2", "IMG_0001.nef", "IMG_0001.SRW", "IMG_0001.xmp",
          "IMG_0001.XMP", "IMG_0001.JPG.xmp", "IMG_0001.JPG.XMP"}},
        {"a.b.jpg", {"a.b.dng", "a.b.jpg.xmp"}},
    };
    for (const auto& [picture, expected] : cases) {
        const Names usual = usualCompanionNames(picture);
        EXPECT_EQ(usual.size(), 24U) << picture;
        for (const std::string& name : expected) {
            EXPECT_NE(std::find(usual.begin(), usual.end(), name), usual.end()) << name;
        }
        // Every spelling is one the transfer takes as a companion.
        EXPECT_EQ(companionNames(picture, usual), usual) << picture;
    }
    EXPECT_TRUE(usualCompanionNames(".jpg").empty());
}

TEST(CompanionNames, SayTheirKindsOnceEachInCapitals) {
    const std::vector<std::pair<Names, Names>> cases = {
        {{"IMG_0001.CR2", "IMG_0001.xmp"}, {"CR2", "XMP"}},
        {{"IMG_0001.xmp", "IMG_0001.JPG.XMP", "IMG_0001.nef"}, {"NEF", "XMP"}},
        {{"a.xmp", "a.NEF", "a.CR2", "a.cr2"}, {"CR2", "NEF", "XMP"}},
        {{}, {}},
    };
    for (const auto& [companions, kinds] : cases) {
        EXPECT_EQ(companionKinds(companions), kinds);
    }
}

}  // namespace
}  // namespace zubrik
