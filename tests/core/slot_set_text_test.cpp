// SPDX-License-Identifier: MIT
#include "core/slot_set_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zubrik {
namespace {

using namespace std::string_literals;

constexpr std::nullopt_t none = std::nullopt;

SlotSet setOf(std::array<std::optional<std::string>, kSlotsInASet> folders) {
    return SlotSet{std::move(folders)};
}

// Every set goes through the text and comes back as it was, and the text is the one written.
struct RoundTrip {
    const char* what;
    SlotSet set;
    std::string text;
};

TEST(SlotSetText, EveryFolderComesBackWithItsExactBytes) {
    const std::vector<RoundTrip> cases{
        {"no folders", setOf({}), "zubrik-slots 1\n1\n2\n3\n4\n5\n"},
        {"plain and Japanese names, slots left empty",
         setOf({"/home/me/keep", std::nullopt, "/写真/猫", std::nullopt, "/"}),
         "zubrik-slots 1\n1 /home/me/keep\n2\n3 /写真/猫\n4\n5 /\n"},
        {"Shift-JIS: in a name that is not UTF-8 every high byte is escaped, even where two of "
         "them would read as UTF-8 (CA 90); the ASCII between and the other names stay",
         setOf({"/media/card/\x8E\xCA\x90\x5E/day 1"s, "/猫/\x94\x4C/写真"s, none, none, none}),
         "zubrik-slots 1\n1 /media/card/%8E%CA%90^/day 1\n2 /猫/%94L/写真\n3\n4\n5\n"},
        {"Latin-1, a lone continuation byte, a cut sequence, an overlong form, a surrogate",
         setOf({"/caf\xE9"s, "/a\x80z"s, "/\xE6\x97"s, "/\xC0\xAF"s, "/\xED\xA0\x80"s}),
         "zubrik-slots 1\n1 /caf%E9\n2 /a%80z\n3 /%E6%97\n4 /%C0%AF\n5 /%ED%A0%80\n"},
        {"newline, tab, carriage return, escape and delete in names",
         setOf({"/a\nb"s, "/a\tb"s, "/a\r"s, "/\x1B[0m"s, "/x\x7F"s}),
         "zubrik-slots 1\n1 /a%0Ab\n2 /a%09b\n3 /a%0D\n4 /%1B[0m\n5 /x%7F\n"},
        {"percent signs, spaces inside and at the end, a leading space",
         setOf({"/50% off"s, "/a b "s, "/ x"s, "/%41"s, "/trailing  "s}),
         "zubrik-slots 1\n1 /50%25 off\n2 /a b%20\n3 / x\n4 /%2541\n5 /trailing %20\n"},
        {"the highest code point and a four-byte emoji stay as they are",
         setOf({"/\xF4\x8F\xBF\xBF"s, "/\xF0\x9F\x93\xB7"s, "/\xF4\x90\x80\x80"s, none, none}),
         "zubrik-slots 1\n1 /\xF4\x8F\xBF\xBF\n2 /\xF0\x9F\x93\xB7\n3 /%F4%90%80%80\n4\n5\n"s},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = slotSetText(c.set);
        EXPECT_EQ(text, c.text);
        const SlotSetReading read = readSlotSetText(text);
        EXPECT_EQ(read.fault, SlotSetFault::None);
        EXPECT_EQ(read.line, 0);
        EXPECT_EQ(read.set, c.set);
    }
}

// What a reader takes besides what the writer writes: another editor's line ends and case.
struct Lenient {
    const char* what;
    std::string text;
    SlotSet set;
};

TEST(SlotSetText, ReadsWhatAnEditorMayMakeOfIt) {
    const std::vector<Lenient> cases{
        {"Windows line ends", "zubrik-slots 1\r\n1 /a\r\n2\r\n3\r\n4\r\n5 /b\r\n",
         setOf({"/a", none, none, none, "/b"})},
        {"lower-case hex", "zubrik-slots 1\n1 /caf%e9\n2\n3\n4\n5\n", setOf({"/caf\xE9"s})},
        {"empty lines at the end", "zubrik-slots 1\n1\n2\n3\n4\n5 /b\n\n\n",
         setOf({none, none, none, none, "/b"})},
        {"a number and a space only", "zubrik-slots 1\n1 \n2\n3\n4\n5\n", setOf({})},
        {"raw bytes that are not UTF-8 are taken as they are",
         "zubrik-slots 1\n1 /caf\xE9\n2\n3\n4\n5\n"s, setOf({"/caf\xE9"s})},
    };
    for (const Lenient& c : cases) {
        SCOPED_TRACE(c.what);
        const SlotSetReading read = readSlotSetText(c.text);
        EXPECT_EQ(read.fault, SlotSetFault::None);
        EXPECT_EQ(read.set, c.set);
    }
}

struct Damaged {
    const char* what;
    std::string text;
    SlotSetFault fault;
    int line;
};

TEST(SlotSetText, ADamagedFileIsRefusedWithTheLineAtFault) {
    const std::string whole = "zubrik-slots 1\n1 /a\n2 /b\n3\n4\n5 /reject\n";
    const std::vector<Damaged> cases{
        {"empty", "", SlotSetFault::NotASlotSet, 1},
        {"another file", "\x89PNG\r\n\x1A\n"s, SlotSetFault::NotASlotSet, 1},
        {"format named without a version", "zubrik-slots\n1\n2\n3\n4\n5\n",
         SlotSetFault::NotASlotSet, 1},
        {"version 0", "zubrik-slots 0\n1\n2\n3\n4\n5\n", SlotSetFault::NotASlotSet, 1},
        {"a later version", "zubrik-slots 2\n1\n2\n3\n4\n5\n", SlotSetFault::NewerVersion, 1},
        {"cut after the third line", whole.substr(0, whole.find("3\n")), SlotSetFault::MissingSlots,
         4},
        {"cut inside the last folder", whole.substr(0, whole.size() - 4), SlotSetFault::CutShort,
         6},
        {"no newline after the last slot", whole.substr(0, whole.size() - 1),
         SlotSetFault::CutShort, 6},
        {"slots out of order", "zubrik-slots 1\n1\n3\n2\n4\n5\n", SlotSetFault::BadLine, 3},
        {"a slot twice", "zubrik-slots 1\n1\n1\n2\n3\n4\n5\n", SlotSetFault::BadLine, 3},
        {"a sixth slot", "zubrik-slots 1\n1\n2\n3\n4\n5\n6 /x\n", SlotSetFault::ExtraLines, 7},
        {"a tab instead of the space", "zubrik-slots 1\n1\t/a\n2\n3\n4\n5\n", SlotSetFault::BadLine,
         2},
        {"a number with more digits", "zubrik-slots 1\n1\n22 /a\n3\n4\n5\n", SlotSetFault::BadLine,
         3},
        {"an escape cut at the end", "zubrik-slots 1\n1 /a%4\n2\n3\n4\n5\n", SlotSetFault::BadLine,
         2},
        {"an escape that is not hex", "zubrik-slots 1\n1\n2\n3 /a%G0\n4\n5\n",
         SlotSetFault::BadLine, 4},
        {"a bare percent sign", "zubrik-slots 1\n1\n2\n3\n4\n5 /50%\n", SlotSetFault::BadLine, 6},
        {"zero bytes where the end was", whole.substr(0, 20) + std::string(30, '\0'),
         SlotSetFault::BadLine, 3},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.what);
        const SlotSetReading read = readSlotSetText(c.text);
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_EQ(read.line, c.line);
        EXPECT_EQ(read.set, SlotSet{});
    }
}

}  // namespace
}  // namespace zubrik
