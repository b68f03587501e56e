// SPDX-License-Identifier: MIT
// On a volume with neither links nor RENAME_NOREPLACE a copy holds its free name with an empty
// claim, then renames the finished copy over it. Someone else's picture put in the claim's place
// in between owns the name: the copy gives way and leaves that picture alone.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <future>

#include "platform/error_number.h"
#include "platform/file_name.h"
#include "platform/files/real_file_system.h"
#include "tests/support/failing_volume.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::FailingVolume;

const QString kName = QStringLiteral("photo.jpg");

// A copy from the local disk into target/ of a fresh volume without links, with another
// picture ready in the backing folder to take the name.
struct Area {
    explicit Area(const QStringList& faults)
        : volume(QStringList{QStringLiteral("--no-link"), QStringLiteral("--no-rename-noreplace")}
                 << faults) {
        if (!volume.isMounted()) return;
        QDir().mkpath(volume.backingPath() + "/target");
        test::writeFile(local.filePath(kName), picture);
        test::writeFile(theirsWaiting(), theirs);
    }

    ErrorNumber copy() {
        RealFileSystem files;
        return files.copyFile(FileName::fromText(local.filePath(kName)),
                              FileName::fromText(volume.path() + "/target/" + kName),
                              ReplaceMode::NeverReplace);
    }
    QString targetFolder() const { return volume.backingPath() + "/target"; }
    QString target() const { return targetFolder() + '/' + kName; }
    QString theirsWaiting() const { return volume.backingPath() + "/theirs.jpg"; }

    QTemporaryDir local;
    FailingVolume volume;
    const QByteArray picture = test::someBytes(3000, 1);
    const QByteArray theirs = test::someBytes(2000, 2);
};

// The first step after the one that created the name itself, in a log of "N kind /path" lines,
// that is not the journal's note of what was made; 0 when no step created the name.
int stepAfterCreating(const QByteArray& log, const QByteArray& path) {
    bool created = false;
    for (const QByteArray& line : log.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3) continue;
        if (parts[1] == "create" && parts[2] == path) {
            created = true;
        } else if (created && !parts[2].contains("/.zubrik-journal-")) {
            return parts[0].toInt();
        }
    }
    return 0;
}

// One end of a FIFO, held open for reading and writing so that opening the other end never
// waits.
class FifoEnd {
public:
    explicit FifoEnd(const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        if (mkfifo(native.constData(), 0600) == 0) {
            fd_ = open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        }
    }
    FifoEnd(const FifoEnd&) = delete;
    FifoEnd& operator=(const FifoEnd&) = delete;
    ~FifoEnd() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Lets the held step go once, at the latest when the test leaves, so that a failed assertion
// never leaves the copy waiting on the volume.
class LetGo {
public:
    explicit LetGo(int resume) : resume_(resume) {}
    LetGo(const LetGo&) = delete;
    LetGo& operator=(const LetGo&) = delete;
    ~LetGo() { now(); }
    void now() {
        if (done_) return;
        done_ = true;
        const char byte = 0;
        if (write(resume_, &byte, 1) != 1) std::perror("resume");
    }

private:
    int resume_;
    bool done_ = false;
};

TEST(NeverReplaceTest, AClaimReplacedBeforeTheRenameLeavesTheNameToItsNewOwner) {
    if (const QString why = FailingVolume::skipReason(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    const QByteArray claimed = "/target/" + QFile::encodeName(kName);

    // An unblocked run, to number its steps.
    int step = 0;
    {
        QTemporaryDir logs;
        const QString log = logs.filePath(QStringLiteral("steps"));
        Area area({"--log=" + log});
        ASSERT_TRUE(area.volume.isMounted()) << area.volume.error().toStdString();
        area.volume.arm();
        ASSERT_EQ(area.copy(), ErrorNumber::Success);
        area.volume.disarm();
        EXPECT_EQ(test::readFile(area.target()), area.picture);
        const QByteArray steps = test::readFile(log);
        step = stepAfterCreating(steps, claimed);
        ASSERT_GT(step, 0) << "no claim was made at the name; the steps were:\n"
                           << steps.toStdString();
        ASSERT_LE(step, steps.count('\n')) << "nothing follows the claim:\n" << steps.toStdString();
    }

    QTemporaryDir fifos;
    const FifoEnd told(fifos.filePath(QStringLiteral("blocked")));
    const FifoEnd resume(fifos.filePath(QStringLiteral("resume")));
    ASSERT_GE(told.fd(), 0);
    ASSERT_GE(resume.fd(), 0);
    Area area({"--block-at=" + QString::number(step), "--block-fifos=" + fifos.path()});
    ASSERT_TRUE(area.volume.isMounted()) << area.volume.error().toStdString();
    area.volume.arm();
    std::future<ErrorNumber> copied =
        std::async(std::launch::async, [&area] { return area.copy(); });
    LetGo letGo(resume.fd());  // before the future waits for the copy

    // Until the volume holds the step; a copy that ends first never reached it.
    bool held = false;
    while (!held && copied.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        pollfd wait{told.fd(), POLLIN, 0};
        held = poll(&wait, 1, 100) == 1;
    }
    ASSERT_TRUE(held) << "the copy ended before the step after its claim";

    // The mount serves one request at a time and is busy with the held step: the other picture
    // goes in through the backing folder, which the volume's next lookup reads afresh.
    const struct stat claim = test::statOf(area.target());
    ASSERT_TRUE(S_ISREG(claim.st_mode));
    ASSERT_EQ(claim.st_size, 0) << "the name holds more than an empty claim";
    ASSERT_EQ(rename(QFile::encodeName(area.theirsWaiting()).constData(),
                     QFile::encodeName(area.target()).constData()),
              0);
    letGo.now();

    EXPECT_EQ(copied.get(), ErrorNumber::FileAlreadyExists);
    area.volume.disarm();
    const QByteArray underTheName = test::readFile(area.target());
    EXPECT_TRUE(underTheName == area.theirs)
        << "the other picture under the name was replaced: " << underTheName.size()
        << " bytes there" << (underTheName == area.picture ? ", the copy's" : "");
    EXPECT_EQ(QDir(area.targetFolder())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{kName})
        << "the copy left something of its own beside the name";
}

}  // namespace
}  // namespace zubrik
