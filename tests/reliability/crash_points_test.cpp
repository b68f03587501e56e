// SPDX-License-Identifier: MIT
// A transfer killed at every one of its steps: each picture stays complete somewhere (at its
// source, at its target or in the trash), nothing torn stands under a real name, and the next
// run into that folder leaves no trace of the crash. The failing volume counts the steps of an
// unblocked run, then holds each one in turn while the test kills the transfer's process.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/failing_volume.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace zubrik {
namespace {

using test::readFile;
using test::someBytes;
using test::writeFile;

enum class Mode { Normal, NoLinks };  // NoLinks: neither link nor RENAME_NOREPLACE, as on FAT

struct Kind {
    const char* name;
    const char* command;       // the child's: copy, move or overwrite
    bool sourceOnVolume;       // else on the local disk: a move then copies across volumes
    bool oldAtTarget = false;  // a picture stands at the target's name (replaced or numbered)
    bool undo = false;         // the step under test is the undo after the transfer
    bool companions = false;   // the picture's RAW file and sidecar go with it
};

const Kind kKinds[] = {
    {"Copy", "copy", false},
    {"NumberedCopy", "copy", false, true},
    {"MoveOnOneVolume", "move", true},
    {"MoveAcrossVolumes", "move", false},
    {"Overwrite", "overwrite", false, true},
    {"UndoOverwrite", "overwrite", false, true, true},
    {"UndoMove", "move", true, false, true},
    {"CopyWithCompanions", "copy", false, false, false, true},
    {"NumberedCopyWithCompanions", "copy", false, true, false, true},
    {"MoveWithCompanionsOnOneVolume", "move", true, false, false, true},
    {"MoveWithCompanionsAcrossVolumes", "move", false, false, false, true},
    {"OverwriteWithCompanions", "overwrite", false, true, false, true},
};

const QString kName = QStringLiteral("photo.jpg");
const QString kSecond = QStringLiteral("second.jpg");
// The picture's companions, and where a numbered picture's go.
const QStringList kCompanions = {QStringLiteral("photo.CR2"), QStringLiteral("photo.jpg.xmp")};

QStringList everything(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// One run of the child; the exit status, or -1 when it was killed.
class Child {
public:
    explicit Child(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, ZUBRIK_CRASH_CHILD, nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    bool started() const { return pid_ > 0; }
    bool running() {
        int status = 0;
        return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
    }
    void kill() const { ::kill(pid_, SIGKILL); }
    int wait() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -2;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

// The files of one crash point: a fresh failing volume, its folders and pictures.
struct Area {
    Area(Mode mode, const Kind& row, const QStringList& extra) : kind(row) {
        QStringList faults = extra;
        if (mode == Mode::NoLinks)
            faults << "--no-link"
                   << "--no-rename-noreplace";
        volume = std::make_unique<test::FailingVolume>(faults);
        if (!volume->isMounted()) return;
        QDir().mkpath(volume->backingPath() + "/target");
        sourceFolder = kind.sourceOnVolume ? volume->path() + "/source" : local.path();
        QDir().mkpath(backing(sourceFolder));
        writeFile(backing(sourceFolder) + '/' + kName, picture);
        if (kind.companions) {
            for (int i = 0; i < kCompanions.size(); ++i) {
                writeFile(backing(sourceFolder) + '/' + kCompanions[i], companions[i]);
            }
        }
        if (kind.oldAtTarget) writeFile(volume->backingPath() + "/target/" + kName, old);
        writeFile(volume->backingPath() + "/target/" + kSecond, secondOld);
        writeFile(local.path() + '/' + kSecond, second);
    }

    QString targetFolder() const { return volume->path() + "/target"; }
    // The same place without the faults, where the checks look.
    QString backing(const QString& mounted) const {
        return mounted.startsWith(volume->path())
                   ? volume->backingPath() + mounted.mid(volume->path().size())
                   : mounted;
    }
    QString trash() const { return volume->backingPath() + "/.Trash-" + QString::number(getuid()); }
    // Where a picture may be: the folders the transfer reaches and the trash.
    QStringList folders() const {
        QStringList all{backing(targetFolder()), trash() + "/files"};
        if (kind.sourceOnVolume) all << backing(sourceFolder);
        return all;
    }
    std::vector<std::string> transfer() const {
        std::vector<std::string> arguments{ZUBRIK_CRASH_CHILD,  volume->armFile().toStdString(),
                                           kind.command,        sourceFolder.toStdString(),
                                           kName.toStdString(), targetFolder().toStdString()};
        if (kind.undo) arguments.emplace_back("undo");
        if (kind.companions) arguments.emplace_back("companions");
        return arguments;
    }
    // The next run: another picture over another file in that folder, which goes to the trash.
    std::vector<std::string> nextRun(const QString& folder) const {
        return {ZUBRIK_CRASH_CHILD,         volume->armFile().toStdString(), "overwrite",
                local.path().toStdString(), kSecond.toStdString(),           folder.toStdString()};
    }

    const Kind& kind;
    QTemporaryDir local;
    QTemporaryDir fifos;
    std::unique_ptr<test::FailingVolume> volume;
    QString sourceFolder;
    const QByteArray picture = someBytes(3000, 1);
    const QByteArray old = someBytes(2000, 2);
    const QByteArray second = someBytes(1000, 3);
    const QByteArray secondOld = someBytes(500, 4);
    const std::vector<QByteArray> companions{someBytes(4000, 5), someBytes(300, 6)};
};

// What the crash left, as a failure message; empty when each picture is whole somewhere and
// only pictures (or, before the next run, empty claims) stand under real names.
std::string problems(const Area& area, bool afterNextRun) {
    std::string found;
    std::vector<QByteArray> pictures{area.picture};
    if (area.kind.oldAtTarget) pictures.push_back(area.old);
    if (afterNextRun) pictures.push_back(area.second);
    if (area.kind.companions) {
        pictures.insert(pictures.end(), area.companions.begin(), area.companions.end());
    }
    std::vector<QByteArray> whole{readFile(area.backing(area.sourceFolder) + '/' + kName)};
    for (const QString& companion : kCompanions) {
        whole.push_back(readFile(area.backing(area.sourceFolder) + '/' + companion));
    }
    for (const QString& folder : area.folders()) {
        for (const QString& name : everything(folder)) {
            const QString path = folder + '/' + name;
            const QByteArray bytes = readFile(path);
            if (name.startsWith(".zubrik-") || name.startsWith(".fuse_hidden")) {
                if (afterNextRun) found += "left behind: " + path.toStdString() + "\n";
                continue;
            }
            if (name.startsWith('.')) continue;  // the trash itself, the arm file
            whole.push_back(bytes);
            const bool isPicture =
                std::find(pictures.begin(), pictures.end(), bytes) != pictures.end() ||
                bytes == area.secondOld;
            if (!isPicture && !(bytes.isEmpty() && !afterNextRun)) {
                found += "torn under a real name: " + path.toStdString() + "\n";
            }
        }
    }
    for (const QByteArray& bytes : pictures) {
        if (std::find(whole.begin(), whole.end(), bytes) == whole.end()) {
            found += "a picture is lost (" + std::to_string(bytes.size()) + " bytes)\n";
        }
    }
    // Once the next run has cleared what the crash left, the target holds the whole group or
    // none of it.
    if (area.kind.companions && afterNextRun) {
        std::vector<QByteArray> group{area.picture};
        group.insert(group.end(), area.companions.begin(), area.companions.end());
        int arrived = 0;
        const QString target = area.backing(area.targetFolder());
        for (const QString& name : everything(target)) {
            const QByteArray bytes = readFile(target + '/' + name);
            if (!name.startsWith('.') &&
                std::find(group.begin(), group.end(), bytes) != group.end()) {
                ++arrived;
            }
        }
        if (arrived != 0 && arrived != static_cast<int>(group.size())) {
            found += "half a group at the target: " + std::to_string(arrived) + " of " +
                     std::to_string(group.size()) + "\n";
        }
    }
    // A numbered copy never touches the picture already at the name.
    if (area.kind.oldAtTarget && std::string(area.kind.command) == "copy" &&
        readFile(area.backing(area.targetFolder()) + '/' + kName) != area.old) {
        found += "the picture at the taken name changed\n";
    }
    const QString info = area.trash() + "/info";
    for (const QString& record : everything(info)) {
        if (record.startsWith(".zubrik-")) {
            if (afterNextRun) found += "left behind: " + (info + '/' + record).toStdString() + "\n";
            continue;
        }
        const QString kept =
            area.trash() + "/files/" + record.chopped(int(sizeof ".trashinfo") - 1);
        if (afterNextRun && !QFileInfo::exists(kept)) {
            found += "a record without its file: " + record.toStdString() + "\n";
        }
    }
    return found;
}

// Lines in the volume's log: the steps an unblocked run took.
int stepsOf(const QString& log) { return static_cast<int>(readFile(log).count('\n')); }

class CrashPointsTest : public testing::TestWithParam<std::tuple<Kind, Mode>> {};

TEST_P(CrashPointsTest, EveryStepLeavesPicturesWholeAndTheNextRunNoTrace) {
    if (const QString why = test::FailingVolume::skipReason(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    const auto& [kind, mode] = GetParam();

    int steps = 0;
    {
        QTemporaryDir logs;
        const QString log = logs.filePath("steps");
        Area area(mode, kind, {"--log=" + log});
        ASSERT_TRUE(area.volume->isMounted()) << area.volume->error().toStdString();
        Child child(area.transfer());
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.wait(), 0);
        steps = stepsOf(log);
        EXPECT_EQ(problems(area, false), "");
    }
    ASSERT_GT(steps, 0);

    int kept = 0;
    int leftBehind = 0;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step) + " of " + std::to_string(steps));
        QTemporaryDir fifos;
        const QByteArray blocked = QFile::encodeName(fifos.filePath("blocked"));
        const QByteArray resume = QFile::encodeName(fifos.filePath("resume"));
        ASSERT_EQ(mkfifo(blocked.constData(), 0600), 0);
        ASSERT_EQ(mkfifo(resume.constData(), 0600), 0);
        // Held open for reading and writing, so that the volume's write never waits for us.
        const int told = open(blocked.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(told, 0);
        Area area(mode, kind,
                  {"--block-at=" + QString::number(step), "--block-fifos=" + fifos.path()});
        ASSERT_TRUE(area.volume->isMounted()) << area.volume->error().toStdString();

        Child child(area.transfer());
        ASSERT_TRUE(child.started());
        // Until the volume says the step is held; a child that ends first never reached it.
        bool held = false;
        while (!held && child.running()) {
            pollfd wait{told, POLLIN, 0};
            held = poll(&wait, 1, 100) == 1;
        }
        close(told);
        ASSERT_TRUE(held) << "the transfer ended before its step";
        child.kill();
        const int letGo = open(resume.constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(letGo, 0);
        close(letGo);
        EXPECT_EQ(child.wait(), -1);

        const std::string afterCrash = problems(area, false);
        EXPECT_EQ(afterCrash, "");
        if (afterCrash.empty()) ++kept;

        Child next(area.nextRun(area.targetFolder()));
        ASSERT_EQ(next.wait(), 0);
        if (kind.sourceOnVolume) {
            Child intoSource(area.nextRun(area.sourceFolder));
            // The source folder holds no file to replace: the picture simply arrives.
            ASSERT_EQ(intoSource.wait(), 0);
        }
        const std::string afterNextRun = problems(area, true);
        EXPECT_EQ(afterNextRun, "");
        if (!afterNextRun.empty()) ++leftBehind;
    }
    std::printf("%s: crash points tried %d, kept %d, left behind %d\n",
                testing::UnitTest::GetInstance()->current_test_info()->name(), steps, kept,
                leftBehind);
}

std::string rowName(const testing::TestParamInfo<std::tuple<Kind, Mode>>& row) {
    return std::string(std::get<0>(row.param).name) +
           (std::get<1>(row.param) == Mode::Normal ? "" : "_NoLinks");
}

INSTANTIATE_TEST_SUITE_P(Transfers, CrashPointsTest,
                         testing::Combine(testing::ValuesIn(kKinds),
                                          testing::Values(Mode::Normal, Mode::NoLinks)),
                         rowName);

}  // namespace
}  // namespace zubrik
