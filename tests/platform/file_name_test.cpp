// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "platform/file_name.h"

namespace zubrik {
namespace {

// Checks that a FileName is its raw bytes, and how those bytes are shown as text, compared, split,
// joined and cleaned. Tables of cases cover the shown text and the path parts, while a generated
// set of byte runs looks for broken characters in the shown text. Most inputs come through this
// helper, which reads up to the first zero byte, so a literal cannot carry one into a name.
FileName bytes(const char* text) { return FileName::fromBytes(QByteArray(text)); }

// Spells out the UTF-16 units, so "写" gives "5199 " and "a" gives "61 ". Texts that look alike on
// screen then differ visibly in a failure; the space keeps the unpadded numbers apart.
std::string hexUnits(const QString& text) {
    std::string hex;
    for (const QChar unit : text) hex += QString::number(unit.unicode(), 16).toStdString() + ' ';
    return hex;
}

struct ShownCase {
    const char* name;
    QByteArray bytes;
    QString shown;
};

class FileNameShownTest : public testing::TestWithParam<ShownCase> {};

TEST_P(FileNameShownTest, ShowsTheNameReadably) {
    const QString shown = FileName::fromBytes(GetParam().bytes).shown();
    EXPECT_EQ(hexUnits(shown), hexUnits(GetParam().shown)) << shown.toStdString();
}

// The rows expect valid UTF-8 to show as itself, and other bytes as CP932 if they are valid there.
// Where neither fits, stray bytes become U+FFFD and valid UTF-8 among them stays: in 8e ca 90 the
// 8e becomes the mark and ca 90 decodes to U+0290. In a path this is decided for each part, so one
// odd part does not spoil its neighbours.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameShownTest,
    testing::Values(
        ShownCase{"Utf8AsItIs", "\xe5\x86\x99\xe7\x9c\x9f.jpg", QStringLiteral("写真.jpg")},
        ShownCase{"ShiftJisAsJapanese", "\x8e\xca\x90\x5e.jpg", QStringLiteral("写真.jpg")},
        // ｶﾒﾗ: half-width katakana, single bytes in CP932.
        ShownCase{"HalfWidthKatakana", "\xb6\xd2\xd7.jpg", QStringLiteral("ｶﾒﾗ.jpg")},
        ShownCase{"Latin1WithAReplacementMark", "caf\xe9\xff.jpg",
                  QStringLiteral("caf\uFFFD\uFFFD.jpg")},
        ShownCase{"ALoneLatin1Byte", "caf\xe9.jpg", QStringLiteral("caf\uFFFD.jpg")},
        // A lead byte with nothing after it is not CP932 either; what is UTF-8 shows as such.
        ShownCase{"ShiftJisCutShort", "\x8e\xca\x90", QStringLiteral("\uFFFD\u0290")},
        ShownCase{"ALiteralReplacementCharacterAsItIs", "caf\xef\xbf\xbd.jpg",
                  QStringLiteral("caf\uFFFD.jpg")},
        // Encoded surrogates and overlong forms are not UTF-8, and not CP932 either.
        ShownCase{"AnEncodedSurrogateIsNoText", "a\xed\xa0\x80",
                  QStringLiteral("a\uFFFD\uFFFD\uFFFD")},
        ShownCase{"EachPartOfAPathOnItsOwn", "/\x8e\xca\x90\x5e/caf\xe9\xff/\xe5\x86\x99",
                  QStringLiteral("/写真/caf\uFFFD\uFFFD/写")}),
    [](const testing::TestParamInfo<ShownCase>& param) { return std::string(param.param.name); });

// Every run of up to three bytes from the edges of the UTF-8 ranges (and ASCII between them)
// shows as text: never a lone half of a surrogate pair, whatever the bytes.
TEST(FileNameTest, RunsOfBoundaryBytesShowAsWholeCharacters) {
    // These sit where UTF-8 changes its rules: 80 and BF bound the continuation bytes, C2 and F4
    // the lead bytes, and ED followed by A0 starts an encoded surrogate.
    const std::vector<unsigned char> edges{0x2E, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                           0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                                           0xED, 0xEE, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    const auto hasLoneSurrogate = [](const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            // The bound is checked before looking ahead, so a high half at the very end of the
            // text falls to the next branch and counts as lone.
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                text.at(i + 1).isLowSurrogate()) {
                // Steps over the low half, which the next turn would otherwise take for a lone
                // one.
                ++i;
            } else if (text.at(i).isSurrogate()) {
                return true;
            }
        }
        return false;
    };
    // Starting from the empty run, each round appends every edge to every run of the round before:
    // 21, then 441, then 9261 names, 9723 in all.
    std::vector<QByteArray> runs{QByteArray()};
    for (int length = 1; length <= 3; ++length) {
        std::vector<QByteArray> longer;
        for (const QByteArray& run : runs) {
            for (const unsigned char edge : edges) {
                const QByteArray bytes = run + static_cast<char>(edge);
                // An assertion that ends the test at the first bad run, since one fault could
                // otherwise be reported thousands of times.
                ASSERT_FALSE(hasLoneSurrogate(FileName::fromBytes(bytes).shown()))
                    << bytes.toHex(' ').toStdString();
                longer.push_back(bytes);
            }
        }
        runs = std::move(longer);
    }
}

TEST(FileNameTest, NamesAreTheirBytes) {
    // Latin-1 "é" and the UTF-8 replacement character read alike but are two names.
    EXPECT_NE(bytes("caf\xe9.jpg"), bytes("caf\xef\xbf\xbd.jpg"));
    EXPECT_EQ(bytes("caf\xe9.jpg").bytes(), QByteArray("caf\xe9.jpg"));
    EXPECT_EQ(FileName::fromText(QStringLiteral("写真")), bytes("\xe5\x86\x99\xe7\x9c\x9f"));
    // Order goes by byte value with no folding of case: 41 for "A" comes before 61 for "a".
    EXPECT_LT(bytes("A.jpg"), bytes("a.jpg"));
}

// The extension keeps its dot, so in each row baseName followed by extension gives lastPart again.
struct PartsCase {
    const char* label;
    const char* path;
    const char* lastPart;
    const char* folder;
    const char* baseName;
    const char* extension;
};

class FileNamePartsTest : public testing::TestWithParam<PartsCase> {};

TEST_P(FileNamePartsTest, SplitsOnBytes) {
    const FileName path = bytes(GetParam().path);
    EXPECT_EQ(path.lastPart(), bytes(GetParam().lastPart));
    EXPECT_EQ(path.folder(), bytes(GetParam().folder));
    EXPECT_EQ(path.baseName(), bytes(GetParam().baseName));
    EXPECT_EQ(path.extension(), QByteArray(GetParam().extension));
}

// Only the last dot splits off an extension, a trailing slash is not part of the name, and a bare
// name lies in ".". The root is its own folder, so code that climbs with folder() must test for it
// or never end.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileNamePartsTest,
    testing::Values(
        PartsCase{"InAFolder", "/a/b/photo.jpg", "photo.jpg", "/a/b", "photo", ".jpg"},
        PartsCase{"AtTheRoot", "/photo.jpg", "photo.jpg", "/", "photo", ".jpg"},
        PartsCase{"BareWithTwoDots", "my.photo.jpg", "my.photo.jpg", ".", "my.photo", ".jpg"},
        PartsCase{"FolderWithTrailingSlash", "/a/folder/", "folder", "/a", "folder", ""},
        PartsCase{"TheRoot", "/", "/", "/", "/", ""},
        PartsCase{"NotUtf8", "/a/\x8e\xca.JPG", "\x8e\xca.JPG", "/a", "\x8e\xca", ".JPG"}),
    [](const testing::TestParamInfo<PartsCase>& param) { return std::string(param.param.label); });

// A left side that already ends in a slash, the root included, gets no second one.
TEST(FileNameTest, JoinsWithExactlyOneSeparator) {
    EXPECT_EQ(bytes("/").joined(bytes("a.jpg")), bytes("/a.jpg"));
    EXPECT_EQ(bytes("/x/").joined(bytes("a.jpg")), bytes("/x/a.jpg"));
    EXPECT_EQ(bytes("/x").joined(bytes("\xe9.jpg")), bytes("/x/\xe9.jpg"));
}

// Whole parts are compared, not leading bytes: "/ab" begins with the bytes of "/a" but lies beside
// it. A path counts as lying within itself.
TEST(FileNameTest, AFolderHoldsOnlyWhatLiesBelowIt) {
    EXPECT_TRUE(bytes("/a/b").startsWith(bytes("/a")));
    EXPECT_TRUE(bytes("/a").startsWith(bytes("/a")));
    EXPECT_TRUE(bytes("/a").startsWith(bytes("/")));
    EXPECT_FALSE(bytes("/ab").startsWith(bytes("/a")));
}

TEST(FileNameTest, CleansAPathOnItsBytes) {
    // ".." removes the part before it, so "/a/./b/.." loses "." and then "b". At the root there is
    // nothing to remove and it vanishes, but in a relative path it must stay: in "a/../.." the
    // first cancels "a" and the second remains.
    const std::pair<const char*, const char*> cases[] = {{"/a//b/", "/a/b"},
                                                         {"/a/./b/..", "/a"},
                                                         {"/..", "/"},
                                                         {"a/../..", ".."},
                                                         {"//", "/"},
                                                         {"/x/\xe9/../y", "/x/y"},
                                                         {"/x/\xe9\xff/.", "/x/\xe9\xff"},
                                                         {"./a", "a"}};
    for (const auto& [path, cleaned] : cases) {
        EXPECT_EQ(bytes(path).cleaned(), bytes(cleaned)) << path;
    }
}

}  // namespace
}  // namespace zubrik
