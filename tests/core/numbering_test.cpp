// SPDX-License-Identifier: MIT
#include "core/numbering.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zubrik {
namespace {

// Checks the search for a free numbered file name: numberedTarget gets a name, a folder and a
// callback that answers whether a path is taken, and returns the first path the callback leaves
// free. A big table runs the naming rules against an in-memory set of paths, so odd names need no
// file system. Two further tests watch the callback itself, for the order of the questions and for
// where they stop. The last ones vary the folder's spelling and put the search before a real
// directory.
const std::string kFolder = "/dest";

// Plain concatenation is enough because kFolder has no trailing slash. Taken paths and expected
// paths both come from here, so they match byte for byte.
std::string inFolder(const std::string& name) { return kFolder + "/" + name; }

// Names head0000ext .. head<through>ext, as a folder that has been numbered into many times.
struct NumberedRun {
    std::string head;
    std::string ext;
    // The last number is included: 9989 gives 9,990 names, 0000 to 9989, and leaves 9990 as the
    // only number free.
    int through = -1;  // none when negative
};

// One row of the table. The members are filled by position and the later ones have defaults, so a
// new member belongs at the end; put in earlier, it would shift the values of the existing rows.
struct NumberingCase {
    const char* what;
    std::string fileName;
    std::vector<std::string> present;
    std::optional<std::string> expected;  // nullopt: numbers exhausted
    // The value of the four digits the search counts with, not of the whole digit tail: 12345.jpg
    // becomes 12346.jpg with number 2346. It is not compared when expected is nullopt.
    int expectedNumber = 0;
    // Numbers up to this one are passed over. With 20, IMG_0012.jpg starts at 0021 instead of
    // 0012; with 5 it still starts at 0012, because the name's own number is higher. The default
    // of -1 rules out nothing, as 0 is the lowest number.
    int startAfter = -1;
    NumberedRun run = {};
};

std::string numberedName(const NumberedRun& run, int n) {
    // %04d sets a least width, not a greatest one. Sixteen bytes hold a 32-bit int of any size
    // with its sign and the terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", n);
    return run.head + digits + run.ext;
}

// Longer than the 255 bytes that common Linux file systems allow in a name. The case using it
// expects the name back uncut, with the number added.
const std::string kLong(300, 'a');
std::string repeated(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += s;
    }
    return out;
}
// Each character takes three bytes in UTF-8, so cutting at a fixed byte count could split one.
const std::string kLongJapanese = repeated("写", 100);  // 300 bytes

// The rules behind the rows: the last dot splits off the extension, and a stem ending in four
// ASCII digits starts at that number, in place of those digits. Any other stem gets four digits
// appended, from 0000. So 1234.gif goes on to 1235.gif, while 123.gif becomes 1230000.gif.
TEST(NumberedTarget, FindsTheFirstFreeNumberedName) {
    const std::vector<NumberingCase> cases = {
        {"plain name", "photo.jpg", {"photo.jpg"}, "photo0000.jpg", 0},
        {"next free", "photo.jpg", {"photo.jpg", "photo0000.jpg"}, "photo0001.jpg", 1},
        {"a gap is filled", "photo.jpg", {"photo.jpg", "photo0001.jpg"}, "photo0000.jpg", 0},
        {"counts on from a four-digit tail", "IMG_0012.jpg", {"IMG_0012.jpg"}, "IMG_0013.jpg", 13},
        {"counts on past taken numbers",
         "IMG_0012.jpg",
         {"IMG_0012.jpg", "IMG_0013.jpg", "IMG_0014.jpg"},
         "IMG_0015.jpg",
         15},
        // IMG_0003.jpg arrived as IMG_0004.jpg, so the camera's own IMG_0004.jpg moves on too.
        {"a shifted camera name pushes the next one on",
         "IMG_0004.jpg",
         {"IMG_0003.jpg", "IMG_0004.jpg"},
         "IMG_0005.jpg",
         5},
        {"whole name is the number", "1234.gif", {"1234.gif"}, "1235.gif", 1235},
        {"last dot splits", "my.photo.jpg", {"my.photo.jpg"}, "my.photo0000.jpg", 0},
        {"tail with a dot", "ver1.25.jpg", {"ver1.25.jpg"}, "ver1.250000.jpg", 0},
        {"tail of letters", "shot.bmp", {"shot.bmp"}, "shot0000.bmp", 0},
        {"the limit is tried", "pic9989.jpg", {"pic9989.jpg"}, "pic9990.jpg", 9990},
        {"passing the limit", "pic9990.jpg", {"pic9990.jpg"}, std::nullopt},
        {"start above the limit", "pic9995.jpg", {"pic9995.jpg"}, std::nullopt},
        {"tail 0000", "pic0000.jpg", {"pic0000.jpg"}, "pic0001.jpg", 1},
        // The callback is the existence test: a folder there answers taken like a file.
        {"folder counts as taken", "photo.jpg", {"photo.jpg", "photo0000.jpg"}, "photo0001.jpg", 1},
        {"Japanese four-digit tail", "写真0012.jpg", {"写真0012.jpg"}, "写真0013.jpg", 13},
        {"Japanese base", "写真.jpg", {"写真.jpg"}, "写真0000.jpg", 0},
        {"multibyte tail", "記念写真.jpg", {"記念写真.jpg"}, "記念写真0000.jpg", 0},
        {"full-width digits", "写真０１２３.jpg", {"写真０１２３.jpg"}, "写真０１２３0000.jpg", 0},
        {"digits after a multibyte character", "写1234.gif", {"写1234.gif"}, "写1235.gif", 1235},
        {"five characters, four digits", "1写234.jpg", {"1写234.jpg"}, "1写2340000.jpg", 0},
        {"one-digit name", "7.jpg", {"7.jpg"}, "70000.jpg", 0},
        {"three-digit name", "123.gif", {"123.gif"}, "1230000.gif", 0},
        {"leading blank", " 123.jpg", {" 123.jpg"}, " 1230000.jpg", 0},
        {"sign", "-123.jpg", {"-123.jpg"}, "-1230000.jpg", 0},
        {"exponent", "1e10.jpg", {"1e10.jpg"}, "1e100000.jpg", 0},
        {"five digits", "12345.jpg", {"12345.jpg"}, "12346.jpg", 2346},
        {"no dot", "README", {"README"}, "README0000", 0},
        {"no dot, numeric tail", "scan0007", {"scan0007"}, "scan0008", 8},
        {"only an extension", ".jpg", {".jpg"}, "0000.jpg", 0},
        {"only a dot", ".", {"."}, "0000.", 0},
        {"empty name", "", {}, "0000", 0},
        {"trailing dot", "photo.jpg.", {"photo.jpg."}, "photo.jpg0000.", 0},
        {"two dots together", "photo..jpg", {"photo..jpg"}, "photo.0000.jpg", 0},
        {"dotted date", "2024.01.15.jpg", {"2024.01.15.jpg"}, "2024.01.150000.jpg", 0},
        {"long name", kLong + ".jpg", {kLong + ".jpg"}, kLong + "0000.jpg", 0},
        {"long Japanese name",
         kLongJapanese + "0041.jpg",
         {kLongJapanese + "0041.jpg"},
         kLongJapanese + "0042.jpg",
         42},
        {"invalid byte before digits",
         "\xff"
         "0012.jpg",
         {"\xff"
          "0012.jpg"},
         "\xff"
         "0013.jpg",
         13},
        {"broken sequence in the tail",
         "\xe5\x86"
         "12.jpg",
         {"\xe5\x86"
          "12.jpg"},
         "\xe5\x86"
         "120000.jpg",
         0},
        {"truncated character at the end",
         "abc\xe5.jpg",
         {"abc\xe5.jpg"},
         "abc\xe5"
         "0000.jpg",
         0},
        {"lone continuation bytes",
         "\x80\x80\x80\x80.jpg",
         {"\x80\x80\x80\x80.jpg"},
         "\x80\x80\x80\x80"
         "0000.jpg",
         0},
        {"9,990 names taken",
         "photo.jpg",
         {"photo.jpg"},
         "photo9990.jpg",
         9990,
         -1,
         {"photo", ".jpg", 9989}},
        {"every number taken",
         "photo.jpg",
         {"photo.jpg"},
         std::nullopt,
         0,
         -1,
         {"photo", ".jpg", 9990}},
        {"start after a number", "photo.jpg", {"photo.jpg"}, "photo0001.jpg", 1, 0},
        {"start after, counting on",
         "IMG_0012.jpg",
         {"IMG_0012.jpg", "IMG_0021.jpg"},
         "IMG_0022.jpg",
         22,
         20},
        {"start after below the start", "IMG_0012.jpg", {"IMG_0012.jpg"}, "IMG_0013.jpg", 13, 5},
        {"start after the limit itself", "photo.jpg", {"photo.jpg"}, std::nullopt, 0, 9990},
        {"start after everything", "photo.jpg", {"photo.jpg"}, std::nullopt, 0, INT_MAX},
    };

    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so names taken in one row cannot push another row's result on.
        std::set<std::string> present;
        for (const std::string& name : c.present) {
            present.insert(inFolder(name));
        }
        // Runs zero times for the default of -1. With 9990 it takes all 9,991 numbers, which is
        // the exhausted case.
        for (int n = 0; n <= c.run.through; ++n) {
            present.insert(inFolder(numberedName(c.run, n)));
        }
        // Compares whole paths as bytes, so names that are not valid UTF-8 are looked up like the
        // others.
        const PathTaken taken = [&present](const std::string& path) {
            return present.count(path) > 0;
        };

        const NumberedTarget result = numberedTarget(c.fileName, kFolder, taken, {}, c.startAfter);

        if (c.expected) {
            EXPECT_FALSE(result.exhausted);
            EXPECT_EQ(result.path, inFolder(*c.expected));
            EXPECT_EQ(result.number, c.expectedNumber);
        } else {
            EXPECT_TRUE(result.exhausted);
            // An exhausted search hands back no path, so the last candidate, which is taken,
            // cannot be mistaken for a result.
            EXPECT_EQ(result.path, "");
        }
    }
}

// The result alone would not show a skipped or repeated question, so the callback keeps a log of
// them.
TEST(NumberedTarget, TriesTheStartingNumberFirstAndAsksOncePerCandidate) {
    std::vector<std::string> asked;
    const std::set<std::string> present = {inFolder("IMG_0012.jpg"), inFolder("IMG_0013.jpg")};
    const PathTaken taken = [&](const std::string& path) {
        // Logged before answering, so the free candidate that ends the search is in the list too.
        asked.push_back(path);
        return present.count(path) > 0;
    };

    const NumberedTarget result = numberedTarget("IMG_0012.jpg", kFolder, taken);

    EXPECT_EQ(result.path, inFolder("IMG_0014.jpg"));
    // The name's own number comes first: 0012 is asked about although it is the file being
    // numbered, then 0013, then the free 0014.
    EXPECT_EQ(asked, (std::vector<std::string>{inFolder("IMG_0012.jpg"), inFolder("IMG_0013.jpg"),
                                               inFolder("IMG_0014.jpg")}));
}

// With no free name, only the upper limit can end the search. The count and the last path together
// show that it stops at 9990 and not one before or after.
TEST(NumberedTarget, StopsAfterTryingTheHighestNumber) {
    int calls = 0;
    std::string last;
    const PathTaken everythingTaken = [&](const std::string& path) {
        ++calls;
        last = path;
        return true;
    };

    const NumberedTarget result = numberedTarget("photo.jpg", kFolder, everythingTaken);

    EXPECT_TRUE(result.exhausted);
    EXPECT_EQ(calls, 9991);  // 0000 .. 9990
    EXPECT_EQ(last, inFolder("photo9990.jpg"));
}

// Names head-1ext .. head-<through>ext, a folder that copies went into again and again.
struct SuffixedRun {
    std::string head;
    std::string ext;
    int through = 0;  // none when below 1
};

struct SuffixCase {
    const char* what;
    std::string fileName;
    std::vector<std::string> present;
    std::optional<std::string> expected;  // nullopt: numbers exhausted
    int expectedNumber = 0;
    int startAfter = -1;
    SuffixedRun run = {};
};

TEST(NumberedTarget, AfterTheNameNeverCountsOnANumberInTheName) {
    const std::vector<SuffixCase> cases = {
        {"camera name", "IMG_0001.JPG", {"IMG_0001.JPG"}, "IMG_0001-1.JPG", 1},
        // Frames 2 to 4 are there: the copy of frame 1 takes none of their numbers.
        {"the camera's next frames are there",
         "IMG_0001.JPG",
         {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG"},
         "IMG_0001-1.JPG",
         1},
        {"next free", "IMG_0001.JPG", {"IMG_0001.JPG", "IMG_0001-1.JPG"}, "IMG_0001-2.JPG", 2},
        {"a gap is filled",
         "IMG_0001.JPG",
         {"IMG_0001.JPG", "IMG_0001-2.JPG"},
         "IMG_0001-1.JPG",
         1},
        {"counts past taken ones",
         "IMG_0001.JPG",
         {"IMG_0001.JPG", "IMG_0001-1.JPG", "IMG_0001-2.JPG", "IMG_0001-3.JPG"},
         "IMG_0001-4.JPG",
         4},
        // A name that ends in -N keeps it: -2 may be the next frame of a burst.
        {"a name ending in -1", "IMG_0001-1.JPG", {"IMG_0001-1.JPG"}, "IMG_0001-1-1.JPG", 1},
        {"a burst's frame",
         "2024-01-01 12.34.56-1.jpg",
         {"2024-01-01 12.34.56-1.jpg", "2024-01-01 12.34.56-2.jpg"},
         "2024-01-01 12.34.56-1-1.jpg",
         1},
        {"a year in the name", "holiday-2024.jpg", {"holiday-2024.jpg"}, "holiday-2024-1.jpg", 1},
        {"the whole name is a number", "1234.gif", {"1234.gif"}, "1234-1.gif", 1},
        {"name of letters", "shot.bmp", {"shot.bmp"}, "shot-1.bmp", 1},
        {"last dot splits", "my.photo.jpg", {"my.photo.jpg"}, "my.photo-1.jpg", 1},
        {"tail with a dot", "ver1.25.jpg", {"ver1.25.jpg"}, "ver1.25-1.jpg", 1},
        {"dotted date", "2024.01.15.jpg", {"2024.01.15.jpg"}, "2024.01.15-1.jpg", 1},
        {"two dots together", "photo..jpg", {"photo..jpg"}, "photo.-1.jpg", 1},
        {"trailing dot", "photo.jpg.", {"photo.jpg."}, "photo.jpg-1.", 1},
        {"no dot", "README", {"README"}, "README-1", 1},
        {"no dot, camera number", "scan0007", {"scan0007"}, "scan0007-1", 1},
        {"only an extension", ".jpg", {".jpg"}, "-1.jpg", 1},
        {"empty name", "", {}, "-1", 1},
        {"Japanese camera name", "写真0012.jpg", {"写真0012.jpg"}, "写真0012-1.jpg", 1},
        {"Japanese name", "記念写真.jpg", {"記念写真.jpg"}, "記念写真-1.jpg", 1},
        {"invalid byte kept",
         "abc\xe5.jpg",
         {"abc\xe5.jpg"},
         "abc\xe5"
         "-1.jpg",
         1},
        // The name is kept whole; whether the volume can hold it is the copy's to find.
        {"long name", kLong + ".jpg", {kLong + ".jpg"}, kLong + "-1.jpg", 1},
        // As many numbers as 0000 .. 9990.
        {"the last number",
         "photo.jpg",
         {"photo.jpg"},
         "photo-9991.jpg",
         9991,
         -1,
         {"photo", ".jpg", 9990}},
        {"every number taken",
         "photo.jpg",
         {"photo.jpg"},
         std::nullopt,
         0,
         -1,
         {"photo", ".jpg", 9991}},
        {"start after a number", "photo.jpg", {"photo.jpg"}, "photo-4.jpg", 4, 3},
        {"start after the own name", "photo.jpg", {"photo.jpg"}, "photo-1.jpg", 1, -1},
        {"start after, taken ones skipped",
         "photo.jpg",
         {"photo.jpg", "photo-2.jpg"},
         "photo-3.jpg",
         3,
         1},
        {"start after the last number", "photo.jpg", {"photo.jpg"}, std::nullopt, 0, 9991},
        {"start after everything", "photo.jpg", {"photo.jpg"}, std::nullopt, 0, INT_MAX},
    };

    NumberingLimits limits;
    limits.place = NumberPlace::AfterName;
    for (const SuffixCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> present;
        for (const std::string& name : c.present) {
            present.insert(inFolder(name));
        }
        for (int n = 1; n <= c.run.through; ++n) {
            present.insert(inFolder(c.run.head + "-" + std::to_string(n) + c.run.ext));
        }
        const PathTaken taken = [&present](const std::string& path) {
            return present.count(path) > 0;
        };

        const NumberedTarget result =
            numberedTarget(c.fileName, kFolder, taken, limits, c.startAfter);

        if (c.expected) {
            EXPECT_FALSE(result.exhausted);
            EXPECT_EQ(result.path, inFolder(*c.expected));
            EXPECT_EQ(result.number, c.expectedNumber);
        } else {
            EXPECT_TRUE(result.exhausted);
            EXPECT_EQ(result.path, "");
        }
    }
}

TEST(NumberedTarget, AfterTheNameTriesAsManyNumbersAsInTheName) {
    for (const NumberPlace place : {NumberPlace::InName, NumberPlace::AfterName}) {
        SCOPED_TRACE(place == NumberPlace::InName ? "in the name" : "after the name");
        int calls = 0;
        const PathTaken everythingTaken = [&](const std::string&) {
            ++calls;
            return true;
        };
        NumberingLimits limits;
        limits.place = place;

        EXPECT_TRUE(numberedTarget("photo.jpg", kFolder, everythingTaken, limits).exhausted);
        EXPECT_EQ(calls, 9991);
    }
}

struct FolderCase {
    std::string folder;
    std::string expected;
};

TEST(NumberedTarget, JoinsTheNumberedNameToTheFolder) {
    const std::vector<FolderCase> cases = {
        {"/", "/photo0000.jpg"},
        {"/dest/", "/dest/photo0000.jpg"},
        {"/写真", "/写真/photo0000.jpg"},
        {"", "photo0000.jpg"},
    };
    // The first candidate, photo0000.jpg, is accepted at once, so the rows differ only in how the
    // folder is joined. An empty folder gives a bare relative name without a leading slash.
    const PathTaken nothingTaken = [](const std::string&) { return false; };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(numberedTarget("photo.jpg", c.folder, nothingTaken).path, c.expected)
            << "folder \"" << c.folder << "\"";
    }
}

TEST(NumberedTarget, SubfolderOnDiskCountsAsTaken) {
    namespace fs = std::filesystem;
    // The clock's tick count keeps runs apart, so leftovers of an earlier run do not count as
    // taken names.
    const fs::path folder =
        fs::temp_directory_path() /
        ("zubrik_core_numbering_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Makes the test folder and, inside it, a directory that bears the first candidate's name.
    fs::create_directories(folder / "photo0000.jpg");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // search begins.
    std::ofstream(folder / "photo.jpg") << "x";
    // fs::exists is true for directories as well as files, which is what moves the result on to
    // 0001.
    const PathTaken exists = [](const std::string& path) { return fs::exists(fs::path(path)); };

    const NumberedTarget result = numberedTarget("photo.jpg", folder.string(), exists);

    EXPECT_EQ(result.path, (folder / "photo0001.jpg").string());
    std::error_code ignored;
    // The error_code overload does not throw, so a failed cleanup does not fail the test.
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace zubrik
