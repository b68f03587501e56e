// SPDX-License-Identifier: MIT
#include "core/path_join.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zubrik {
namespace {

// Checks how joinPath puts a folder and a name together, one table row at a time.
struct JoinCase {
    std::string folder;
    std::string name;
    std::string expected;
};

TEST(JoinPath, PutsExactlyOneSeparatorBetweenFolderAndName) {
    // Slashes at the seam collapse into one, whichever side brings them: "/x//" and "/x" with
    // "/a.jpg" both give "/x/a.jpg". An empty folder adds none, while an empty name keeps the
    // folder's slash.
    const std::vector<JoinCase> cases = {
        {"/", "a.jpg", "/a.jpg"},
        {"//", "a.jpg", "/a.jpg"},
        {"/x", "a.jpg", "/x/a.jpg"},
        {"/x/", "a.jpg", "/x/a.jpg"},
        {"/x//", "a.jpg", "/x/a.jpg"},
        {"/x/y", "a.jpg", "/x/y/a.jpg"},
        {"relative", "a.jpg", "relative/a.jpg"},
        {"", "a.jpg", "a.jpg"},
        {"/x", "/a.jpg", "/x/a.jpg"},
        {"/x", "", "/x/"},
        {"/", "", "/"},
        {"/写真", "写真0001.jpg", "/写真/写真0001.jpg"},
    };
    for (const JoinCase& c : cases) {
        EXPECT_EQ(joinPath(c.folder, c.name), c.expected)
            << "folder \"" << c.folder << "\", name \"" << c.name << "\"";
    }
}

}  // namespace
}  // namespace zubrik
