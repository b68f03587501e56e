// SPDX-License-Identifier: MIT
// Every fault a transfer can meet, crossed with every kind of transfer, through the real window:
// nothing the user owns is lost or torn, and the message shown tells the truth.
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QThread>

#include <unistd.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "tests/support/failing_volume.h"
#include "tests/support/small_volume.h"
#include "tests/support/test_files.h"
#include "tests/support/volume_mounts.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"
#include "ui/error_text.h"

namespace zubrik {
namespace {

using test::readFile;
using test::VolumeKind;

enum class Op { Copy, Move, CopyOver, MoveOver };
constexpr std::array<Op, 4> kOps{Op::Copy, Op::Move, Op::CopyOver, Op::MoveOver};

bool isMove(Op op) { return op == Op::Move || op == Op::MoveOver; }
bool isOverwrite(Op op) { return op == Op::CopyOver || op == Op::MoveOver; }

enum class Outcome {
    Done,                  // the file is at its own name in the target folder
    Numbered,              // the file is at the first numbered name
    Untouched,             // source and target are one file: nothing happens, nothing is said
    Failed,                // nothing changes; the failure message with the true reason
    AttributesThenFailed,  // as Failed, after the attribute error for the target's name
    SourceKept,            // a move made its complete copy but could not delete the source
};

// Where one row's files live, and the means to make its fault.
struct Area {
    QString sourceFolder;
    QString targetFolder;
    QString name = QStringLiteral("photo.jpg");
    QString skip;  // why the row cannot run here
    // The target folder is the source folder, reached another way.
    bool oneFolder = false;
    // Memory cards hold no FIFOs; the row then goes without the FIFO beside the picture.
    bool sourceHoldsFifo = true;
    std::vector<std::unique_ptr<test::SmallVolume>> volumes;
    std::vector<std::unique_ptr<test::MountedVolume>> cards;
    std::vector<std::unique_ptr<test::FailingVolume>> failing;
    std::vector<std::unique_ptr<test::ImmutableFile>> immutables;

    QString source() const { return sourceFolder + QLatin1Char('/') + name; }
    QString target() const { return targetFolder + QLatin1Char('/') + name; }

    // A mounted tmpfs, or an empty path with the reason to skip noted.
    QString mountVolume(const char* options) {
        volumes.push_back(std::make_unique<test::SmallVolume>(options));
        if (!volumes.back()->isMounted()) {
            skip = QStringLiteral("needs root to mount a tmpfs");
            return {};
        }
        return volumes.back()->path();
    }
    // A memory card, or a second mount of `folder`; an empty path with the reason to skip.
    QString mountCard(VolumeKind kind, const QString& folder = {}) {
        cards.push_back(std::make_unique<test::MountedVolume>(kind, folder));
        if (!cards.back()->isMounted()) {
            skip = cards.back()->skipReason();
            return {};
        }
        return cards.back()->path();
    }
    QString mountSourceCard(VolumeKind kind) {
        sourceHoldsFifo = false;
        return mountCard(kind);
    }
    // zubrik-fault-fs with these faults; they strike only during the click.
    QString mountFailing(const QStringList& faults) {
        if (const QString reason = test::FailingVolume::skipReason(); !reason.isEmpty()) {
            skip = reason;
            return {};
        }
        failing.push_back(std::make_unique<test::FailingVolume>(faults));
        if (!failing.back()->isMounted()) {
            skip = failing.back()->error();
            return {};
        }
        return failing.back()->path();
    }
    void armFaults(bool on) {
        for (const auto& volume : failing) on ? volume->arm() : volume->disarm();
    }
    void makeReadOnly() {
        if (!volumes.back()->makeReadOnly()) skip = QStringLiteral("cannot remount read-only");
    }
    void makeImmutable(const QString& path) {
        immutables.push_back(std::make_unique<test::ImmutableFile>(path));
        if (!immutables.back()->isSet()) skip = QStringLiteral("needs root and chattr +i");
    }
};

using Step = std::function<void(Area&)>;
void nothing(Area&) {}

struct Row {
    const char* name;
    // Places the folders (empty paths: in the test's temporary folder) before anything is made.
    Step placeFolders;
    // Runs once the source picture exists, before the window opens.
    Step prepare;
    // Runs after the source is listed, just before the click.
    Step strike;
    // For the overwrite operations: an old file already stands at the target name.
    bool oldTargetWhenOverwriting;
    std::array<Outcome, 4> outcomes;            // for Copy, Move, CopyOver, MoveOver
    ErrorNumber reason = ErrorNumber::Success;  // the cause a failure message gives
    // The source grows while it is read: afterwards it holds its old bytes and more.
    bool sourceGrows = false;
    // The cause an overwrite's failure gives, where it is another: the trash could not keep
    // the old file, so the overwrite stopped before its copy began.
    std::optional<ErrorNumber> overwriteReason{};
};

const QByteArray kOldBytes("old bytes already at the target");

// The first numbered name: the digits go before the extension.
QString numberedName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QStringLiteral("0000") + name.mid(dot);
}

// A FAT32 or exFAT card with the target folder on it.
Step targetOn(VolumeKind kind) {
    return [kind](Area& a) { a.targetFolder = a.mountCard(kind); };
}

// The failing file system holding the source folder, or the target folder.
Step sourceFailing(const QStringList& faults) {
    return [faults](Area& a) { a.sourceFolder = a.mountFailing(faults); };
}
Step targetFailing(const QStringList& faults) {
    return [faults](Area& a) { a.targetFolder = a.mountFailing(faults); };
}

// "A.jpg" is on the card, "a.jpg" comes: a different picture, which only the letter case tells
// apart, so it is numbered even where replacing was asked for.
Step caseOnlyClashOn(VolumeKind kind) {
    return [kind](Area& a) {
        a.name = QStringLiteral("a.jpg");
        a.targetFolder = a.mountCard(kind);
    };
}
void otherPictureInUpperCase(Area& a) {
    test::writeFile(a.targetFolder + QStringLiteral("/A.jpg"), kOldBytes);
}

// A name FAT and exFAT cannot hold.
Step refusedNameOn(VolumeKind kind) {
    return [kind](Area& a) {
        a.name = QStringLiteral("photo:1.jpg");
        a.targetFolder = a.mountCard(kind);
    };
}

std::vector<Row> rows() {
    using O = Outcome;
    const auto removeSource = [](Area& a) { ASSERT_TRUE(QFile::remove(a.source())); };
    return {
        {"NoFault", nothing, nothing, nothing, true, {O::Done, O::Done, O::Done, O::Done}},
        {"FullDisk",
         [](Area& a) { a.targetFolder = a.mountVolume("size=64k"); },
         nothing,
         nothing,
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::DiskFull},
        {"ReadOnlyVolume",
         [](Area& a) { a.targetFolder = a.mountVolume("size=1m"); },
         [](Area& a) { a.makeReadOnly(); },
         nothing,
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::PermissionDenied},
        {"SourceOnReadOnlyVolume",
         [](Area& a) { a.sourceFolder = a.mountVolume("size=4m"); },
         [](Area& a) { a.makeReadOnly(); },
         nothing,
         true,
         {O::Done, O::SourceKept, O::Done, O::SourceKept}},
        {"CrossVolume",
         [](Area& a) { a.sourceFolder = a.mountVolume("size=4m"); },
         nothing,
         nothing,
         true,
         {O::Done, O::Done, O::Done, O::Done}},
        {"ImmutableTarget",
         nothing,
         [](Area& a) {
             test::writeFile(a.target(), kOldBytes);
             a.makeImmutable(a.target());
         },
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Failed, O::Failed},
         ErrorNumber::PermissionDenied},
        {"ImmutableFolder",
         nothing,
         [](Area& a) { a.makeImmutable(a.targetFolder); },
         nothing,
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::PermissionDenied},
        {"ImmutableSource",
         nothing,
         [](Area& a) { a.makeImmutable(a.source()); },
         nothing,
         true,
         {O::Done, O::Failed, O::Done, O::Failed},
         ErrorNumber::PermissionDenied},
        {"DestinationFolderRemoved",
         nothing,
         nothing,
         [](Area& a) { ASSERT_TRUE(QDir(a.targetFolder).removeRecursively()); },
         true,
         {O::AttributesThenFailed, O::AttributesThenFailed, O::AttributesThenFailed,
          O::AttributesThenFailed},
         ErrorNumber::PathNotFound},
        {"SourceRemoved",
         nothing,
         nothing,
         removeSource,
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::FileNotFound},
        {"SourceReplacedByFolder",
         nothing,
         nothing,
         [=](Area& a) {
             removeSource(a);
             ASSERT_TRUE(QDir().mkdir(a.source()));
         },
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::PathFileAccess},
        {"SourceReplacedByFifo",
         nothing,
         nothing,
         [=](Area& a) {
             removeSource(a);
             test::makeFifo(a.source());
         },
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::PathFileAccess},
        {"TargetNameTakenByFolder",
         nothing,
         [](Area& a) { ASSERT_TRUE(QDir().mkpath(a.target() + QStringLiteral("/inside"))); },
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Failed, O::Failed},
         ErrorNumber::PathFileAccess},
        // Replacing is what the user asked for; a FIFO in the way is replaced, never opened.
        {"TargetNameTakenByFifo",
         nothing,
         [](Area& a) { test::makeFifo(a.target()); },
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Done, O::Done}},
        // 255 bytes, the longest name the file system takes; numbering makes it longer.
        {"NameAtTheLengthLimit",
         [](Area& a) { a.name = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg"); },
         [](Area& a) { test::writeFile(a.target(), kOldBytes); },
         nothing,
         false,
         {O::Failed, O::Failed, O::Done, O::Done},
         ErrorNumber::BadFileName},
        {"TargetIsAHardLinkToTheSource",
         nothing,
         [](Area& a) {
             ASSERT_EQ(link(QFile::encodeName(a.source()), QFile::encodeName(a.target())), 0);
         },
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Untouched, O::Untouched}},
        {"TargetIsASymlinkToTheSource",
         nothing,
         [](Area& a) { test::makeSymlink(a.source(), a.target()); },
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Untouched, O::Untouched}},

        // Memory cards through their FUSE and kernel drivers: no RENAME_NOREPLACE, no link, no
        // permission bits; every mode must work all the same.
        {"DestinationOnFat32Fuse",
         targetOn(VolumeKind::Fat32Fuse),
         nothing,
         nothing,
         true,
         {O::Done, O::Done, O::Done, O::Done}},
        {"DestinationOnExfatFuse",
         targetOn(VolumeKind::ExfatFuse),
         nothing,
         nothing,
         true,
         {O::Done, O::Done, O::Done, O::Done}},
        {"DestinationOnFat32Kernel",
         targetOn(VolumeKind::Fat32Kernel),
         nothing,
         nothing,
         true,
         {O::Done, O::Done, O::Done, O::Done}},
        {"DestinationOnExfatKernel",
         targetOn(VolumeKind::ExfatKernel),
         nothing,
         nothing,
         true,
         {O::Done, O::Done, O::Done, O::Done}},
        {"TargetNameTakenOnFat32Fuse",
         targetOn(VolumeKind::Fat32Fuse),
         [](Area& a) { test::writeFile(a.target(), kOldBytes); },
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Done, O::Done}},
        {"TargetNameTakenOnExfatFuse",
         targetOn(VolumeKind::ExfatFuse),
         [](Area& a) { test::writeFile(a.target(), kOldBytes); },
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Done, O::Done}},
        {"SourceOnFat32Fuse",
         [](Area& a) { a.sourceFolder = a.mountSourceCard(VolumeKind::Fat32Fuse); },
         nothing,
         nothing,
         true,
         {O::Done, O::Done, O::Done, O::Done}},
        {"SourceOnExfatFuse",
         [](Area& a) { a.sourceFolder = a.mountSourceCard(VolumeKind::ExfatFuse); },
         nothing,
         nothing,
         true,
         {O::Done, O::Done, O::Done, O::Done}},
        {"CardToCard",
         [](Area& a) {
             a.sourceFolder = a.mountSourceCard(VolumeKind::Fat32Fuse);
             if (a.skip.isEmpty()) a.targetFolder = a.mountCard(VolumeKind::ExfatFuse);
         },
         nothing,
         nothing,
         true,
         {O::Done, O::Done, O::Done, O::Done}},
        {"CaseOnlyClashOnExfatFuse",
         caseOnlyClashOn(VolumeKind::ExfatFuse),
         otherPictureInUpperCase,
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Numbered, O::Numbered}},
        {"CaseOnlyClashOnFat32Fuse",
         caseOnlyClashOn(VolumeKind::Fat32Fuse),
         otherPictureInUpperCase,
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Numbered, O::Numbered}},
        {"NameFat32Refuses",
         refusedNameOn(VolumeKind::Fat32Fuse),
         nothing,
         nothing,
         false,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::NameRefused},
        {"NameExfatRefuses",
         refusedNameOn(VolumeKind::ExfatFuse),
         nothing,
         nothing,
         false,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::NameRefused},

        // The slot is the source folder through bindfs: other device numbers, the same file. A
        // move with overwrite puts its copy over the very source; the name then no longer
        // holds the file that was opened, so it stays, and the user is told.
        {"SlotIsTheSourceFolderThroughASecondMount",
         [](Area& a) {
             a.oneFolder = true;
             ASSERT_TRUE(QDir().mkpath(a.sourceFolder));
             a.targetFolder = a.mountCard(VolumeKind::SecondMount, a.sourceFolder);
         },
         nothing,
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Untouched, O::SourceKept}},

        // Sources that are not what their size says.
        {"SourceEndsEarly",
         sourceFailing({QStringLiteral("--end-at=131072")}),
         nothing,
         nothing,
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::SourceChanged},
        // On one volume a move is a rename, which reads nothing: the fault never shows.
        {"SourceEndsEarlyOnTheSlotsVolume",
         [](Area& a) {
             const QString volume = a.mountFailing({QStringLiteral("--end-at=131072")});
             a.sourceFolder = volume + QStringLiteral("/source");
             a.targetFolder = volume + QStringLiteral("/target");
         },
         nothing,
         nothing,
         true,
         {O::Failed, O::Done, O::Failed, O::Done},
         ErrorNumber::SourceChanged},
        {"SourceReadFails",
         sourceFailing({QStringLiteral("--read-error-at=100000")}),
         nothing,
         nothing,
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::DeviceIo},
        {"SourceGrowsWhileRead",
         sourceFailing({QStringLiteral("--grow=262144")}),
         nothing,
         nothing,
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::SourceChanged,
         true},

        // Destinations that fail part way, or refuse what the never-replace placement uses.
        {"WriteFails",
         targetFailing({QStringLiteral("--write-error-at=65536")}),
         nothing,
         nothing,
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::DeviceIo},
        {"DiskFullPartWay",
         targetFailing({QStringLiteral("--full-at=65536")}),
         nothing,
         nothing,
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::DiskFull},
        // The trash's own folder cannot be made durable either.
        {"FsyncFails",
         targetFailing({QStringLiteral("--fsync-error")}),
         nothing,
         nothing,
         true,
         {O::Failed, O::Failed, O::Failed, O::Failed},
         ErrorNumber::DeviceIo,
         false,
         ErrorNumber::OldFileNotKept},
        {"NoRenameNoReplaceNorLink",
         targetFailing({QStringLiteral("--no-rename-noreplace"), QStringLiteral("--no-link")}),
         nothing,
         nothing,
         true,
         {O::Done, O::Done, O::Done, O::Done}},
        {"NoRenameNoReplaceNorLinkNameTaken",
         targetFailing({QStringLiteral("--no-rename-noreplace"), QStringLiteral("--no-link")}),
         [](Area& a) { test::writeFile(a.target(), kOldBytes); },
         nothing,
         false,
         {O::Numbered, O::Numbered, O::Done, O::Done}},
    };
}

// A file's content, short enough to read in a failure report.
std::string fingerprint(const QByteArray& bytes) {
    return std::to_string(bytes.size()) + " bytes, md5 " +
           QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
}

// What a folder holds: each entry's content, or its kind for what is not a regular file.
std::map<std::string, std::string> snapshot(const QString& folder) {
    std::map<std::string, std::string> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        std::string what;
        if (info.isSymLink()) {
            what = "link to " + info.symLinkTarget().toStdString();
        } else if (info.isDir()) {
            what = "folder of " + QDir(info.filePath())
                                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                      .join(u' ')
                                      .toStdString();
        } else if (info.isFile()) {
            what = fingerprint(readFile(info.filePath()));
        } else {
            what = "special file";
        }
        entries[info.fileName().toStdString()] = what;
    }
    return entries;
}

// What the trash an overwrite used holds for the target, the trash's folder taken out of the
// folder's snapshot when it lies there: the trash at the top of the target's volume (found by
// walking up while the device stays the same) or, on the home volume, the home trash. The
// entry is the one whose record names the target. Empty when no trash holds it.
std::string trashedFingerprint(std::map<std::string, std::string>& entries, const QString& folder,
                               const QString& name) {
    const QString trash = QStringLiteral(".Trash-%1").arg(getuid());
    entries.erase(trash.toStdString());
    const QString target = QDir(folder).canonicalPath() + QLatin1Char('/') + name;
    QStringList tops;
    const dev_t device = test::statOf(folder).st_dev;
    for (QString at = QDir(folder).canonicalPath();; at = QFileInfo(at).path()) {
        if (test::statOf(at).st_dev != device) break;
        tops << at;
        if (QDir(at).isRoot()) break;
    }
    QStringList trashes;
    for (const QString& top : tops) trashes << top + QLatin1Char('/') + trash;
    trashes << qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
    for (const QString& where : trashes) {
        const QDir info(where + QStringLiteral("/info"));
        for (const QString& record : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
            const QByteArray text = readFile(info.filePath(record));
            const qsizetype at = text.indexOf("\nPath=");
            if (at < 0) continue;
            QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(
                text.mid(at + 6, text.indexOf('\n', at + 1) - at - 6)));
            if (!path.startsWith(QLatin1Char('/'))) {
                path = QFileInfo(where).path() + QLatin1Char('/') + path;
            }
            if (path != target) continue;
            const QString kept = record.chopped(int(sizeof(".trashinfo") - 1));
            return fingerprint(readFile(where + QStringLiteral("/files/") + kept));
        }
    }
    return {};
}

// libfuse renames a file removed while still open to .fuse_hidden*, and removes it only once
// the kernel's asynchronous release arrives, a moment after close. Such a name is the driver's
// and transient; it must go, but may take that moment.
void waitForFuseHiddenToGo(const QString& folder) {
    for (int waited = 0; waited < 5000; waited += 10) {
        if (QDir(folder)
                .entryList({QStringLiteral(".fuse_hidden*")}, QDir::Files | QDir::Hidden)
                .isEmpty()) {
            return;
        }
        QThread::msleep(10);
    }
}

// A picture larger than the small volume, with bytes of its own.
void writeNoisyPicture(const QString& file) {
    QImage image(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb((x * 7) ^ y, (y * 13) ^ x, x * y));
        }
    }
    ASSERT_TRUE(image.save(file, "JPEG", 100));
}

struct Case {
    Row row;
    Op op;
};

const char* opName(Op op) {
    static const char* const names[] = {"Copy", "Move", "CopyOverwrite", "MoveOverwrite"};
    return names[static_cast<int>(op)];
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.row.name << " / " << opName(c.op); }

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Row& row : rows()) {
        for (const Op op : kOps) all.push_back({row, op});
    }
    return all;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.row.name) + "_" + opName(info.param.op);
}

class FaultMatrixTest : public WindowTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override {
        WindowTest::TearDown();
        area.immutables.clear();  // the temporary folders can go only once these are cleared
        area.volumes.clear();
        area.failing.clear();
        area.cards.clear();
    }

    void click(const char* name) {
        QTest::mouseClick(find<QWidget>(QLatin1String(name)), Qt::LeftButton);
        settle();
    }
    QStringList listed() {
        auto* files = find<FileList>(QStringLiteral("filList"));
        QStringList names;
        for (int i = 0; i < files->listCount(); ++i) names << files->lineText(i);
        return names;
    }

    Area area;
};

TEST_P(FaultMatrixTest, NothingIsLostOrTornAndTheMessageIsTrue) {
    const Row& row = GetParam().row;
    const Op op = GetParam().op;
    const Outcome outcome = row.outcomes[static_cast<int>(op)];

    area.sourceFolder = path(QStringLiteral("source"));
    area.targetFolder = path(QStringLiteral("target"));
    row.placeFolders(area);
    if (!area.skip.isEmpty()) GTEST_SKIP() << area.skip.toStdString();
    settle();
    ASSERT_TRUE(QDir().mkpath(area.sourceFolder));
    ASSERT_TRUE(QDir().mkpath(area.targetFolder));

    writeNoisyPicture(area.source());
    const QByteArray bytes = readFile(area.source());
    settle();
    ASSERT_GT(bytes.size(), 64 * 1024);
    // Sorted first were it listed: a FIFO would hang the preview the moment it were opened.
    if (area.sourceHoldsFifo) test::makeFifo(area.sourceFolder + QStringLiteral("/a-fifo.jpg"));
    if (isOverwrite(op) && row.oldTargetWhenOverwriting) test::writeFile(area.target(), kOldBytes);
    row.prepare(area);
    if (!area.skip.isEmpty()) GTEST_SKIP() << area.skip.toStdString();

    open();
    chooseSlotFolder(0, area.targetFolder);
    if (isMove(op)) click("Label1");
    if (isOverwrite(op)) click("Label2");
    settle();
    ASSERT_TRUE(window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                    ->setPath(FileName::fromText(area.sourceFolder)));
    ASSERT_TRUE(filesListed());
    settle();
    ASSERT_EQ(listed(), QStringList{area.name});
    ASSERT_TRUE(window->state().picLoaded);
    ASSERT_TRUE(platform.messages.isEmpty());

    row.strike(area);
    const auto sourceBefore = snapshot(area.sourceFolder);
    const auto targetBefore = snapshot(area.targetFolder);
    const bool sourceWasThere = QFileInfo(area.source()).isFile();

    area.armFaults(true);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
    settle();
    area.armFaults(false);

    // What the user is told.
    const QString failed =
        isMove(op) ? QStringLiteral("移動に失敗しました") : QStringLiteral("コピーに失敗しました");
    const ErrorNumber reason =
        isOverwrite(op) && row.overwriteReason ? *row.overwriteReason : row.reason;
    const QString failure = QStringLiteral("%1（%2）").arg(failed, reasonText(reason));
    QStringList expectedMessages;
    switch (outcome) {
        case Outcome::Failed:
            expectedMessages = {failure};
            break;
        case Outcome::AttributesThenFailed:
            expectedMessages = {QStringLiteral("属性変更エラー"), failure};
            break;
        case Outcome::SourceKept:
            expectedMessages = {QStringLiteral("元ファイルを削除できませんでした")};
            break;
        default:
            break;
    }
    settle();
    EXPECT_EQ(platform.messages.join(u'|').toStdString(),
              expectedMessages.join(u'|').toStdString());
    settle();
    EXPECT_EQ(platform.endCalls, 0);

    // What is on disk: the file where it belongs and nothing else changed, no temporary left.
    waitForFuseHiddenToGo(area.sourceFolder);
    waitForFuseHiddenToGo(area.targetFolder);
    auto sourceAfter = sourceBefore;
    auto targetAfter = targetBefore;
    // With one folder seen twice, every change shows in both.
    auto& sourceSide = area.oneFolder ? targetAfter : sourceAfter;
    const bool arrived =
        outcome == Outcome::Done || outcome == Outcome::Numbered || outcome == Outcome::SourceKept;
    const bool sourceGone = arrived && isMove(op) && outcome != Outcome::SourceKept;
    if (row.sourceGrows && !sourceGone) {
        // Its own bytes, then what the writer appended: whatever it holds now is the source.
        const QByteArray grown = readFile(area.source());
        settle();
        EXPECT_TRUE(grown.startsWith(bytes));
        EXPECT_GT(grown.size(), bytes.size());
        sourceSide[area.name.toStdString()] = fingerprint(grown);
    }
    if (arrived) {
        settle();
        ASSERT_TRUE(sourceWasThere);
        targetAfter[(outcome == Outcome::Numbered ? numberedName(area.name) : area.name)
                        .toStdString()] = fingerprint(bytes);
        if (sourceGone) sourceSide.erase(area.name.toStdString());
    }
    if (area.oneFolder) sourceAfter = targetAfter;
    auto sourceNow = snapshot(area.sourceFolder);
    auto targetNow = snapshot(area.targetFolder);
    // A file an overwrite replaced is kept in the trash, never destroyed.
    const auto replaced = targetBefore.find(area.name.toStdString());
    const bool replacedAFile = replaced != targetBefore.end() &&
                               replaced->second.find(" bytes, md5 ") != std::string::npos;
    if (arrived && isOverwrite(op) && outcome != Outcome::Numbered && replacedAFile) {
        // Or, where no trash could take it, the status line says so.
        const QString status = find<QLabel>(QStringLiteral("statusLine"))->text();
        if (!status.contains(QStringLiteral("元のファイルをごみ箱に入れられませんでした"))) {
            settle();
            EXPECT_EQ(trashedFingerprint(targetNow, area.targetFolder, area.name), replaced->second)
                << status.toStdString();
        }
        if (area.oneFolder) sourceNow = targetNow;
    } else if (outcome == Outcome::Untouched && replacedAFile) {
        // The same file through a second mount is copied over itself: the trash, if it was
        // used, holds the very bytes.
        const std::string kept = trashedFingerprint(targetNow, area.targetFolder, area.name);
        if (!kept.empty()) {
            settle();
            EXPECT_EQ(kept, replaced->second);
        }
        if (area.oneFolder) sourceNow = targetNow;
    }
    settle();
    EXPECT_EQ(sourceNow, sourceAfter);
    EXPECT_EQ(targetNow, targetAfter);
    if (sourceWasThere && !sourceGone && !row.sourceGrows) {
        settle();
        EXPECT_EQ(fingerprint(readFile(area.source())), fingerprint(bytes));
    }
    settle();
    EXPECT_TRUE(test::leftoverTemporaries(area.sourceFolder).isEmpty());
    EXPECT_TRUE(test::leftoverTemporaries(area.targetFolder).isEmpty());

    // The list shows what is there, and a file still listed is previewed again without a word.
    settle();
    EXPECT_EQ(listed().contains(area.name), QFileInfo(area.source()).isFile());
    EXPECT_FALSE(listed().contains(QStringLiteral("a-fifo.jpg")));
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrixTest, ::testing::ValuesIn(cases()), caseName);

}  // namespace
}  // namespace zubrik
