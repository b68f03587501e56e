// Names as bytes: every name comes back from its QString byte for byte, names that are not
// UTF-8 are shown readably, and listed names and mount points reach the very file or volume
// they were listed from.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/file_names.h"
#include "tests/support/real_platform.h"

namespace zubrik {
namespace {

QString units(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// Failures show code units and bytes in hex: printed as text, an escape would not show.
std::string hexUnits(const QString& text) {
    std::string out;
    for (const QChar unit : text) out += QString::number(unit.unicode(), 16).toStdString() + ' ';
    return out;
}

std::string hexBytes(const QByteArray& bytes) { return bytes.toHex(' ').toStdString(); }

struct CodecCase {
    const char* name;
    QByteArray bytes;
    QString text;  // what nameFromBytes gives
};

void PrintTo(const CodecCase& c, std::ostream* out) { *out << c.name; }

class NameCodecTest : public testing::TestWithParam<CodecCase> {};

TEST_P(NameCodecTest, ReadsAsExpectedAndGivesBackTheSameBytes) {
    const CodecCase& c = GetParam();
    const QString text = nameFromBytes(c.bytes);
    EXPECT_EQ(hexUnits(text), hexUnits(c.text));
    EXPECT_EQ(hexBytes(bytesOfName(text)), hexBytes(c.bytes));
}

// Shift-JIS 写真.jpg: its bytes CA 90 happen to be valid UTF-8 (U+0290), and 5E is '^'.
const QByteArray kShiftJis("\x8e\xca\x90\x5e.jpg");
const QByteArray kLatin1("caf\xe9.jpg");
const QByteArray kReplacementChar("caf\xef\xbf\xbd.jpg");

INSTANTIATE_TEST_SUITE_P(
    Names, NameCodecTest,
    testing::Values(
        CodecCase{"Ascii", "photo.jpg", QStringLiteral("photo.jpg")},
        CodecCase{"Utf8Japanese", "\xe5\x86\x99\xe7\x9c\x9f.jpg", QStringLiteral("写真.jpg")},
        CodecCase{"Utf8OutsideTheBmp", "\xf0\x9f\x98\x80\x80", units(u"\U0001F600\xDC80")},
        // U+10080 is the pair D800 DC80: its low half is no escape of byte 0x80.
        CodecCase{"PairWhoseLowHalfLooksLikeAnEscape", "\xf0\x90\x82\x80", units(u"\U00010080")},
        CodecCase{"ShiftJis", kShiftJis, units(u"\xDC8E\x0290^.jpg")},
        CodecCase{"Latin1", kLatin1, units(u"caf\xDCE9.jpg")},
        CodecCase{"ALiteralReplacementCharacter", kReplacementChar, units(u"caf\xFFFD.jpg")},
        CodecCase{"InvalidFirstByte",
                  "\xff"
                  "a.jpg",
                  units(u"\xDCFF"
                        u"a.jpg")},
        CodecCase{"InvalidLastByte", "a.jpg\x80", units(u"a.jpg\xDC80")},
        CodecCase{"SequenceCutShortAtTheEnd", "a\xe5\x86", units(u"a\xDCE5\xDC86")},
        CodecCase{"SequenceCutShortByAscii", "\xe5\x86.", units(u"\xDCE5\xDC86.")},
        CodecCase{"OverlongTwoBytes", "\xc0\xaf", units(u"\xDCC0\xDCAF")},
        CodecCase{"OverlongThreeBytes", "\xe0\x80\xaf", units(u"\xDCE0\xDC80\xDCAF")},
        CodecCase{"OverlongFourBytes", "\xf0\x80\x80\xaf", units(u"\xDCF0\xDC80\xDC80\xDCAF")},
        CodecCase{"EncodedHighSurrogate", "\xed\xa0\x80", units(u"\xDCED\xDCA0\xDC80")},
        // U+DC80 written as UTF-8 must not pass for the escape of byte 0x80.
        CodecCase{"EncodedEscape", "\xed\xb2\x80", units(u"\xDCED\xDCB2\xDC80")},
        CodecCase{"PastTheLastCodePoint", "\xf4\x90\x80\x80", units(u"\xDCF4\xDC90\xDC80\xDC80")},
        CodecCase{"BytesThatNeverStartASequence", "\xc1\xf5\xfe", units(u"\xDCC1\xDCF5\xDCFE")},
        CodecCase{"PathOfSuchNames", "/tmp/\x8e\xca/caf\xe9",
                  units(u"/tmp/\xDC8E\xDCCA/caf\xDCE9")}),
    [](const testing::TestParamInfo<CodecCase>& param) { return std::string(param.param.name); });

TEST(NameCodecTest, EveryLoneByteAndEveryPairOfBytesRoundTrips) {
    for (int first = 1; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            QByteArray bytes(1, static_cast<char>(first));
            if (second != 0) bytes += static_cast<char>(second);
            ASSERT_EQ(hexBytes(bytesOfName(nameFromBytes(bytes))), hexBytes(bytes));
        }
    }
}

// Every run of up to four bytes from the edges of the UTF-8 ranges (and ASCII between them):
// it round-trips, and what is shown for it holds no escape.
TEST(NameCodecTest, RunsOfBoundaryBytesRoundTripAndShowWithoutEscapes) {
    const std::vector<unsigned char> edges{0x2E, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                           0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                                           0xED, 0xEE, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    const auto hasLoneSurrogate = [](const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                text.at(i + 1).isLowSurrogate()) {
                ++i;
            } else if (text.at(i).isSurrogate()) {
                return true;
            }
        }
        return false;
    };
    std::vector<QByteArray> runs{QByteArray()};
    for (int length = 1; length <= 4; ++length) {
        std::vector<QByteArray> longer;
        for (const QByteArray& run : runs) {
            for (const unsigned char edge : edges) {
                const QByteArray bytes = run + static_cast<char>(edge);
                const QString name = nameFromBytes(bytes);
                ASSERT_EQ(hexBytes(bytesOfName(name)), hexBytes(bytes));
                if (length <= 3) {
                    ASSERT_FALSE(hasLoneSurrogate(shownName(name))) << hexBytes(bytes);
                }
                longer.push_back(bytes);
            }
        }
        runs = std::move(longer);
    }
}

TEST(NameCodecTest, ALatin1NameAndAReplacementCharacterNameStayApart) {
    EXPECT_NE(nameFromBytes(kLatin1), nameFromBytes(kReplacementChar));
    EXPECT_EQ(bytesOfName(QStringLiteral("caf\uFFFD.jpg")), kReplacementChar);
}

struct ShownCase {
    const char* name;
    QByteArray bytes;
    QString shown;
};

void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }

class ShownNameTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownNameTest, ShowsTheNameReadably) {
    const QString shown = shownName(nameFromBytes(GetParam().bytes));
    EXPECT_EQ(hexUnits(shown), hexUnits(GetParam().shown)) << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShownNameTest,
    testing::Values(
        ShownCase{"Utf8AsItIs", "\xe5\x86\x99\xe7\x9c\x9f.jpg", QStringLiteral("写真.jpg")},
        ShownCase{"ShiftJisAsJapanese", kShiftJis, QStringLiteral("写真.jpg")},
        // ｶﾒﾗ: half-width katakana, single bytes in CP932.
        ShownCase{"HalfWidthKatakana", "\xb6\xd2\xd7.jpg", QStringLiteral("ｶﾒﾗ.jpg")},
        ShownCase{"Latin1WithAReplacementMark", kLatin1, QStringLiteral("caf\uFFFD.jpg")},
        ShownCase{"ALiteralReplacementCharacterAsItIs", kReplacementChar,
                  QStringLiteral("caf\uFFFD.jpg")},
        // A lead byte with nothing after it is not CP932 either; what is UTF-8 shows as such.
        ShownCase{"ShiftJisCutShort", "\x8e\xca\x90", QStringLiteral("\uFFFD\u0290")},
        ShownCase{"EachPartOfAPathOnItsOwn", "/\x8e\xca\x90\x5e/caf\xe9/\xe5\x86\x99",
                  QStringLiteral("/写真/caf\uFFFD/写")}),
    [](const testing::TestParamInfo<ShownCase>& param) { return std::string(param.param.name); });

// The names are made and read here with system calls, not through the codec under test.
class ListedNamesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QByteArray at(const QByteArray& name) const {
        return QFile::encodeName(folder.path()) + '/' + name;
    }
    void create(const QByteArray& name, const QByteArray& content) {
        const int fd = open(at(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        ASSERT_EQ(write(fd, content.constData(), content.size()), content.size());
        ASSERT_EQ(close(fd), 0);
    }
    QByteArray contentOf(const QByteArray& name) const {
        const int fd = open(at(name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return "(missing)";
        QByteArray content(4096, '\0');
        const ssize_t got = read(fd, content.data(), content.size());
        close(fd);
        content.resize(got < 0 ? 0 : got);
        return content;
    }
    std::set<QByteArray> onDisk() const {
        std::set<QByteArray> names;
        DIR* dir = opendir(QFile::encodeName(folder.path()).constData());
        for (const dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
            if (entry->d_name[0] != '.') names.insert(QByteArray(entry->d_name));
        }
        closedir(dir);
        return names;
    }

    QTemporaryDir folder;
    RealPlatform platform;
};

TEST_F(ListedNamesTest, EachListedNameReachesItsOwnFile) {
    const std::vector<QByteArray> names{kShiftJis, kLatin1, kReplacementChar, "plain.jpg"};
    for (const QByteArray& name : names) create(name, "content of " + name);

    const FolderListing listing = platform.listFolder(folder.path());
    ASSERT_EQ(listing.error, ErrorNumber::Success);
    ASSERT_EQ(listing.files.size(), qsizetype(names.size()));
    std::set<QByteArray> reached;
    for (const QString& name : listing.files) {
        const QString path = folder.path() + u'/' + name;
        EXPECT_TRUE(platform.exists(path)) << hexUnits(name);
        reached.insert(bytesOfName(name));
    }
    EXPECT_EQ(reached, std::set<QByteArray>(names.begin(), names.end()));

    // A copy and a move land under the listed bytes, and take the one file they name.
    const QString latin1 = nameFromBytes(kLatin1);
    const QString replacement = nameFromBytes(kReplacementChar);
    EXPECT_EQ(platform.copyFile(folder.path() + u'/' + latin1,
                                folder.path() + u'/' + nameFromBytes("copy-\xe9"),
                                ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    EXPECT_EQ(platform.moveFile(folder.path() + u'/' + replacement,
                                folder.path() + u'/' + nameFromBytes("moved-\xef\xbf\xbd"),
                                ReplaceMode::NeverReplace),
              ErrorNumber::Success);
    const std::set<QByteArray> expected{kShiftJis, kLatin1, "plain.jpg", "copy-\xe9",
                                        "moved-\xef\xbf\xbd"};
    EXPECT_EQ(onDisk(), expected);
    EXPECT_EQ(contentOf("copy-\xe9"), "content of " + kLatin1);
    EXPECT_EQ(contentOf(kLatin1), "content of " + kLatin1);
    EXPECT_EQ(contentOf("moved-\xef\xbf\xbd"), "content of " + kReplacementChar);
}

// A card mounted under its Shift-JIS label (カード): offered by its bytes, and only once.
TEST(VolumesTest, AVolumeMountedAtANameThatIsNotUtf8IsOfferedByItsBytes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray mountPoint = QFile::encodeName(folder.path()) + "/\x83\x4a\x81\x5b\x83\x68";
    ASSERT_EQ(mkdir(mountPoint.constData(), 0755), 0);
    if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0) {
        rmdir(mountPoint.constData());
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    RealPlatform platform;
    const std::vector<Volume> volumes = platform.mountedVolumes();
    umount2(mountPoint.constData(), MNT_DETACH);
    rmdir(mountPoint.constData());  // QTemporaryDir cannot remove a name that is not UTF-8

    EXPECT_EQ(std::count_if(volumes.begin(), volumes.end(),
                            [&](const Volume& v) { return bytesOfName(v.root) == mountPoint; }),
              1);
    EXPECT_TRUE(std::none_of(volumes.begin(), volumes.end(), [&](const Volume& v) {
        return v.root.startsWith(folder.path() + u'/') && v.root.contains(QChar(0xFFFD));
    }));
}

}  // namespace
}  // namespace zubrik
