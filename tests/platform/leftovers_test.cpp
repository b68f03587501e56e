// SPDX-License-Identifier: MIT
// What the next run removes when a folder is chosen: what a killed run's journal proves it
// made, and nothing else of anyone's, whatever a journal planted there says. On this disk and
// on the cards through FUSE, where a journal proves something only on the mount it was
// written on.
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/files/never_replace.h"
#include "tests/support/failing_volume.h"
#include "tests/support/killed_run.h"
#include "tests/support/real_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/volume_mounts.h"

namespace zubrik {
namespace {

using test::JournalWords;
using test::pathIn;
using test::readFile;
using test::someBytes;
using test::writeFile;

const QByteArray kRandom = "Ab12Cd";
const QString kTemporary = QStringLiteral(".zubrik-Ab12Cd.tmp");
const QString kJournal = QStringLiteral(".zubrik-journal-Ab12Cd");

JournalWords words(const QByteArray& kind, const QString& name, bool made = true) {
    JournalWords w;
    w.kind = kind;
    w.name = QFile::encodeName(name);
    w.made = made;
    return w;
}

// Another file takes the name: made first, so that it cannot get the inode just freed.
void replaceWithNewFile(const FileName& folder, const QString& name, const QByteArray& content) {
    const FileName fresh = pathIn(folder, QStringLiteral("fresh.part"));
    writeFile(fresh, content);
    ASSERT_EQ(rename(fresh.data(), pathIn(folder, name).data()), 0);
}

void giveToAnotherUser(const FileName& path) { ASSERT_EQ(lchown(path.data(), 1000, 1000), 0); }

void dateJournal(const FileName& folder, time_t secondsAgo) {
    test::setModificationTime(pathIn(folder, kJournal), {time(nullptr) - secondsAgo, 0});
}

enum class Where { Everywhere, DiskOnly };

struct Case {
    const char* what;
    std::function<void(const FileName& folder)> leave;
    QStringList gone;  // the killed run's own, which the next run removes
    QStringList kept;  // anyone else's, which stay exactly as they are
    Where where = Where::Everywhere;
    bool needsRoot = false;
    // Where numbers last only a mount: what stays there (a journal of another boot).
    QStringList keptOnCards = {};
};

const Case kCases[] = {
    // The killed run's own.
    {"a killed copy's temporary",
     [](const FileName& f) { test::leaveKilledCopy(f, kRandom, someBytes(5000, 1)); },
     {kTemporary, kJournal},
     {}},
    {"a temporary made just before its journal knew it",
     [](const FileName& f) {
         writeFile(pathIn(f, kTemporary), QByteArray());
         test::leaveJournal(f, kRandom, words("temporary", kTemporary, false));
     },
     {kTemporary, kJournal},
     {}},
    {"a killed run's claim",
     [](const FileName& f) { test::leaveKilledRunsClaim(f, QStringLiteral("p.jpg")); },
     {"p.jpg", kJournal},
     {}},
    {"a claim made just before its journal knew it",
     [](const FileName& f) {
         writeFile(pathIn(f, "p.jpg"), QByteArray());
         test::leaveJournal(f, kRandom, words("claim", "p.jpg", false));
     },
     {"p.jpg", kJournal},
     {}},
    {"a journal killed as it was made",
     [](const FileName& f) { writeFile(pathIn(f, kJournal), {}); },
     {kJournal},
     {}},
    {"a journal of another boot, on a disk whose numbers outlive it",
     [](const FileName& f) {
         writeFile(pathIn(f, kTemporary), QByteArray());
         JournalWords w = words("temporary", kTemporary);
         w.boot = "00000000-0000-4000-8000-000000000000";
         test::leaveJournal(f, kRandom, w);
         writeFile(pathIn(f, kTemporary), "part of a copy");
     },
     {kTemporary, kJournal},
     {},
     Where::Everywhere,
     false,
     {kTemporary, kJournal}},

    {"a group killed before it stood: every file it placed",
     [](const FileName& f) {
         writeFile(pathIn(f, "a.jpg"), "picture");
         writeFile(pathIn(f, "a.CR2"), "raw");
         writeFile(pathIn(f, "a.xmp"), "sidecar");
         JournalWords w = words("group-copy", "a.jpg");
         w.alsoPlaced = {{"group-copy", "a.CR2"}, {"group-copy", "a.xmp"}};
         test::leaveJournal(f, kRandom, w);
     },
     {"a.jpg", "a.CR2", "a.xmp", kJournal},
     {}},
    {"a group's second name while its first one still holds the file",
     [](const FileName& f) {
         writeFile(pathIn(f, "elsewhere.jpg"), "picture");
         ASSERT_EQ(link(pathIn(f, "elsewhere.jpg").data(), pathIn(f, "a.jpg").data()), 0);
         writeFile(pathIn(f, "a.CR2"), "raw");
         JournalWords w = words("group-link", "a.jpg");
         w.alsoPlaced = {{"group-copy", "a.CR2"}};
         test::leaveJournal(f, kRandom, w);
     },
     {"a.jpg", "a.CR2", kJournal},
     {},
     Where::DiskOnly},
    {"a group's second name that is the file's last: it stays",
     [](const FileName& f) {
         writeFile(pathIn(f, "a.jpg"), "picture");
         writeFile(pathIn(f, "a.CR2"), "raw");
         JournalWords w = words("group-copy", "a.jpg");
         w.alsoPlaced = {{"group-link", "a.CR2"}};
         test::leaveJournal(f, kRandom, w);
     },
     {"a.jpg", kJournal},
     {"a.CR2"}},
    {"a group's file replaced since it was placed: it stays",
     [](const FileName& f) {
         writeFile(pathIn(f, "a.jpg"), "picture");
         writeFile(pathIn(f, "a.xmp"), "sidecar");
         JournalWords w = words("group-copy", "a.jpg");
         w.alsoPlaced = {{"group-copy", "a.xmp"}};
         test::leaveJournal(f, kRandom, w);
         replaceWithNewFile(f, "a.xmp", "the user's own sidecar");
     },
     {"a.jpg", kJournal},
     {"a.xmp"}},
    {"a group's file noted without its identity: nothing proves it ours",
     [](const FileName& f) {
         writeFile(pathIn(f, "a.jpg"), "picture");
         test::leaveJournal(f, kRandom, words("group-copy", "a.jpg", false));
     },
     {kJournal},
     {"a.jpg"}},

    // Planted, copied or outlived: nothing goes.
    {"a user's temporary that a journal in the older words names",
     [](const FileName& f) {
         writeFile(pathIn(f, ".zubrik-ABCDEF.tmp"), "the user's notes");
         writeFile(pathIn(f, ".zubrik-journal-ABCDEF"), "temporary .zubrik-ABCDEF.tmp\n");
     },
     {},
     {".zubrik-ABCDEF.tmp", ".zubrik-journal-ABCDEF"}},
    {"a user's empty file that a journal in the older words names as a claim",
     [](const FileName& f) {
         writeFile(pathIn(f, "empty.txt"), QByteArray());
         writeFile(pathIn(f, kJournal), "claim empty.txt\n");
     },
     {},
     {"empty.txt", kJournal}},
    {"a user's x.trashinfo that a journal names",
     [](const FileName& f) {
         writeFile(pathIn(f, "x.trashinfo"), "[Trash Info]\nPath=/x\n");
         test::leaveJournal(f, kRandom, words("trash-record", "x.trashinfo"));
     },
     {},
     {"x.trashinfo", kJournal}},
    {"a user's file put where the killed copy's temporary was",
     [](const FileName& f) {
         test::leaveKilledCopy(f, kRandom, someBytes(5000, 1));
         replaceWithNewFile(f, kTemporary, "the user's own");
     },
     {kJournal},
     {kTemporary}},
    {"a file that holds something where the journal never knew what it made",
     [](const FileName& f) {
         writeFile(pathIn(f, kTemporary), "whatever it holds");
         test::leaveJournal(f, kRandom, words("temporary", kTemporary, false));
     },
     {kJournal},
     {kTemporary}},
    {"a temporary whose name only looks like the journal's own",
     [](const FileName& f) {
         writeFile(pathIn(f, ".zubrik-Zz99Yy.tmp"), "someone else's");
         test::leaveJournal(f, kRandom, words("temporary", ".zubrik-Zz99Yy.tmp"));
     },
     {kJournal},
     {".zubrik-Zz99Yy.tmp"}},
    {"an empty file made later than the claim, at the claim's name",
     [](const FileName& f) {
         test::leaveKilledRunsClaim(f, QStringLiteral("p.jpg"));
         replaceWithNewFile(f, "p.jpg", QByteArray());
     },
     {kJournal},
     {"p.jpg"}},
    {"an empty file made a minute after its journal was dated",
     [](const FileName& f) {
         writeFile(pathIn(f, "p.jpg"), QByteArray());
         test::leaveJournal(f, kRandom, words("claim", "p.jpg", false));
         dateJournal(f, 60);
     },
     {kJournal},
     {"p.jpg"}},
    {"an empty file made before its journal was dated",
     [](const FileName& f) {
         writeFile(pathIn(f, "p.jpg"), QByteArray());
         test::setModificationTime(pathIn(f, "p.jpg"), {time(nullptr) - 60, 0});
         test::leaveJournal(f, kRandom, words("claim", "p.jpg", false));
     },
     {kJournal},
     {"p.jpg"}},
    {"a copy of a killed run's journal",
     [](const FileName& f) {
         test::leaveKilledCopy(f, kRandom, someBytes(5000, 1));
         replaceWithNewFile(f, kJournal, readFile(pathIn(f, kJournal)));
     },
     {},
     {kTemporary, kJournal}},
    {"a journal of another user",
     [](const FileName& f) {
         test::leaveKilledCopy(f, kRandom, someBytes(5000, 1));
         giveToAnotherUser(pathIn(f, kJournal));
     },
     {},
     {kTemporary, kJournal},
     Where::DiskOnly,
     true},
    {"a temporary of another user",
     [](const FileName& f) {
         test::leaveKilledCopy(f, kRandom, someBytes(5000, 1));
         giveToAnotherUser(pathIn(f, kTemporary));
     },
     {kJournal},
     {kTemporary},
     Where::DiskOnly,
     true},
    {"a temporary that has another name too",
     [](const FileName& f) {
         test::leaveKilledCopy(f, kRandom, someBytes(5000, 1));
         ASSERT_EQ(link(pathIn(f, kTemporary).data(), pathIn(f, "kept.jpg").data()), 0);
     },
     {kJournal},
     {kTemporary, "kept.jpg"},
     Where::DiskOnly},
    {"a link where the claim was",
     [](const FileName& f) {
         test::leaveKilledRunsClaim(f, QStringLiteral("p.jpg"));
         writeFile(pathIn(f, "elsewhere.jpg"), QByteArray());
         ASSERT_EQ(unlink(pathIn(f, "p.jpg").data()), 0);
         test::makeSymlink(pathIn(f, "elsewhere.jpg"), pathIn(f, "p.jpg"));
     },
     {kJournal},
     {"p.jpg", "elsewhere.jpg"},
     Where::DiskOnly},
};

// What a folder holds, by name: the bytes of each file, or where each link points, in short.
std::map<std::string, std::string> contentOf(const FileName& folder, const QStringList& names) {
    std::map<std::string, std::string> content;
    for (const QString& name : names) {
        const FileName path = pathIn(folder, name);
        const QByteArray bytes =
            test::isSymlink(path) ? "-> " + test::linkTarget(path).bytes() : readFile(path);
        content[name.toStdString()] =
            std::to_string(bytes.size()) + " bytes, sha1 " +
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString();
    }
    return content;
}

class LeftoversTest : public testing::TestWithParam<int> {};

TEST_P(LeftoversTest, OnlyWhatAKilledRunsJournalProvesItMadeGoes) {
    std::unique_ptr<test::MountedVolume> card;
    if (GetParam() >= 0) {
        card = std::make_unique<test::MountedVolume>(static_cast<test::VolumeKind>(GetParam()));
        if (!card->isMounted()) GTEST_SKIP() << card->skipReason().toStdString();
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        if (card && c.where == Where::DiskOnly) continue;
        if (c.needsRoot && geteuid() != 0) continue;
        QTemporaryDir local;
        ASSERT_TRUE(local.isValid());
        const FileName folder = card ? card->file(QStringLiteral("slot")) : pathIn(local, "slot");
        ASSERT_TRUE(test::makeFolder(folder));
        c.leave(folder);
        if (testing::Test::HasFatalFailure()) return;
        QStringList kept = c.kept;
        QStringList goneHere = c.gone;
        if (card) {
            for (const QString& name : c.keptOnCards) {
                goneHere.removeAll(name);
                kept << name;
            }
        }
        const std::map<std::string, std::string> before = contentOf(folder, kept);

        RealPlatform nextRun;
        nextRun.removeLeftovers(folder);

        for (const QString& name : goneHere) {
            EXPECT_FALSE(test::exists(pathIn(folder, name)) ||
                         test::isSymlink(pathIn(folder, name)))
                << name.toStdString() << " is still there";
        }
        EXPECT_EQ(contentOf(folder, kept), before);
        for (const QString& name : kept) {
            EXPECT_TRUE(test::exists(pathIn(folder, name)) || test::isSymlink(pathIn(folder, name)))
                << name.toStdString() << " was removed";
        }
        // Clear the folder for the next case, as the user would.
        for (const QString& name : kept + goneHere) unlink(pathIn(folder, name).data());
        unlink(pathIn(folder, "elsewhere.jpg").data());
        ASSERT_EQ(rmdir(folder.data()), 0) << "the case left something unnamed";
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, LeftoversTest,
                         testing::Values(-1, static_cast<int>(test::VolumeKind::Fat32Fuse),
                                         static_cast<int>(test::VolumeKind::ExfatFuse)),
                         [](const testing::TestParamInfo<int>& row) {
                             return row.param < 0 ? std::string("LocalDisk")
                                                  : std::string(test::MountedVolume::kindName(
                                                        static_cast<test::VolumeKind>(row.param)));
                         });

// A trash record goes only in our own trash, only where a journal there says it wrote that
// very record, and only while its file is clearly not in the trash.
struct RecordCase {
    const char* what;
    std::function<void(const FileName& trash)> leave;  // in the trash: files/ and info/
    bool recordGoes;
};

const QString kRecord = QStringLiteral("info/a.jpg.trashinfo");
const QByteArray kRecordText = "[Trash Info]\nPath=/a.jpg\nDeletionDate=2024-05-01T10:00:00\n";

void leaveRecord(const FileName& trash, const QByteArray& text, bool made = true) {
    writeFile(pathIn(trash, kRecord), made ? QByteArray() : text);
    test::leaveJournal(pathIn(trash, "info"), kRandom,
                       words("trash-record", QStringLiteral("a.jpg.trashinfo"), made));
    if (made) writeFile(pathIn(trash, kRecord), text);
}

const RecordCase kRecordCases[] = {
    {"a record a killed run wrote, whose file never came",
     [](const FileName& t) { leaveRecord(t, kRecordText); }, true},
    {"a record made just before its journal knew it",
     [](const FileName& t) { leaveRecord(t, QByteArray(), false); }, true},
    {"a record whose file is in the trash",
     [](const FileName& t) {
         writeFile(pathIn(t, "files/a.jpg"), "the kept picture");
         leaveRecord(t, kRecordText);
     },
     false},
    {"a record the journal did not write",
     [](const FileName& t) {
         leaveRecord(t, kRecordText);
         replaceWithNewFile(pathIn(t, "info"), QStringLiteral("a.jpg.trashinfo"), kRecordText);
     },
     false},
    {"a record that a journal in the older words names",
     [](const FileName& t) {
         writeFile(pathIn(t, kRecord), kRecordText);
         writeFile(pathIn(t, "info/" + kJournal), "trash-record a.jpg.trashinfo\n");
     },
     false},
};

class TrashLeftoversTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && dataHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    QTemporaryDir root;
    QTemporaryDir dataHome;
};

TEST_F(TrashLeftoversTest, OnlyARecordItsJournalWroteAndWhoseFileNeverCameGoes) {
    const FileName trash = pathIn(dataHome, "Trash");
    int n = 0;
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.what);
        // The trash made by a first run, then left as a killed run leaves it.
        const FileName first = pathIn(root, QString("first%1.jpg").arg(++n));
        writeFile(first, "first");
        RealPlatform firstRun;
        ASSERT_EQ(firstRun.keepInTrash(first).error, ErrorNumber::Success);
        c.leave(trash);
        if (testing::Test::HasFatalFailure()) return;

        const FileName next = pathIn(root, QString("next%1.jpg").arg(n));
        writeFile(next, "next");
        RealPlatform nextRun;
        ASSERT_EQ(nextRun.keepInTrash(next).error, ErrorNumber::Success);

        EXPECT_EQ(test::exists(pathIn(trash, kRecord)), !c.recordGoes);
        if (!c.recordGoes) {
            EXPECT_EQ(readFile(pathIn(trash, kRecord)), kRecordText);
        }
        unlink(pathIn(trash, kRecord).data());
        unlink(pathIn(trash, "info/" + kJournal).data());
        unlink(pathIn(trash, "files/a.jpg").data());
    }
}

// A record whose file cannot be looked at (the card's folder entry is damaged) may still have
// its file: it stays. One whose file is clearly not there goes.
TEST(TrashRecordTest, ARecordWhoseFileCannotBeLookedAtStays) {
    if (const QString why = test::FailingVolume::skipReason(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable ? "its file cannot be looked at" : "its file is not there");
        QStringList faults;
        if (unreadable) faults << QStringLiteral("--stat-error=*/files/a.jpg");
        test::FailingVolume volume(faults);
        ASSERT_TRUE(volume.isMounted()) << volume.error().toStdString();
        const FileName first = FileName::fromText(volume.path() + "/first.jpg");
        writeFile(first, "first");
        RealPlatform firstRun;
        ASSERT_EQ(firstRun.keepInTrash(first).error, ErrorNumber::Success);
        const FileName trash =
            FileName::fromText(volume.path() + "/.Trash-" + QString::number(getuid()));
        leaveRecord(trash, kRecordText);
        if (testing::Test::HasFatalFailure()) return;

        const FileName next = FileName::fromText(volume.path() + "/next.jpg");
        writeFile(next, "next");
        RealPlatform nextRun;
        ASSERT_EQ(nextRun.keepInTrash(next).error, ErrorNumber::Success);

        EXPECT_EQ(readFile(pathIn(trash, kRecord)), unreadable ? kRecordText : QByteArray());
        EXPECT_EQ(test::exists(pathIn(trash, kRecord)), unreadable);
    }
}

}  // namespace
}  // namespace zubrik
