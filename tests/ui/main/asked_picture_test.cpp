// SPDX-License-Identifier: MIT
// The picture asked for always arrives: however the asks, the dropped decodes and the arrivals
// fall, the selected picture ends up shown (or its fault said), and the facts line never
// describes a picture other than the one on screen.
#include <QLabel>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/seam.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"

namespace zubrik {
namespace {

const QString kFaulty = QStringLiteral("イメージファイルが異常です");

QString lineName(int line) { return QStringLiteral("f%1.jpg").arg(line, 2, 10, QLatin1Char('0')); }

// Holds the preview's workers at chosen steps of chosen lines' files until the test lets them
// go, as a slow card holds them at its own pace. The window's own thread is never held.
class HeldSteps {
public:
    explicit HeldSteps(RecordingPlatform& platform) {
        platform.beforeOperation = [this](Operation operation, const FileName& path) {
            pass(operation, path);
        };
    }
    void hold(Operation operation, int line) {
        const std::lock_guard lock(mutex_);
        held_.insert({operation, lineName(line)});
    }
    void release(Operation operation, int line) {
        const std::lock_guard lock(mutex_);
        held_.erase({operation, lineName(line)});
        changed_.notify_all();
    }
    void releaseAll() {
        const std::lock_guard lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    // A worker waits at the step.
    bool isHeld(Operation operation, int line) {
        const std::lock_guard lock(mutex_);
        return waiting_.contains({operation, lineName(line)});
    }

private:
    using Step = std::pair<Operation, QString>;

    void pass(Operation operation, const FileName& path) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
        const Step step{operation, path.lastPart().shown()};
        std::unique_lock lock(mutex_);
        if (!held_.contains(step)) return;
        waiting_.insert(step);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_.contains(step); });
        waiting_.erase(step);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<Step> held_;
    std::multiset<Step> waiting_;
};

// One act of a walk over the list.
struct Act {
    enum class Kind { Down, Up, Hold, Release, WaitHeld, Reread, Rewrite, Idle };
    Kind kind;
    Operation operation = Operation::LoadPicture;
    std::vector<int> lines;
};
Act down(int times = 1) { return {Act::Kind::Down, {}, std::vector<int>(times)}; }
Act up(int times = 1) { return {Act::Kind::Up, {}, std::vector<int>(times)}; }
Act hold(Operation operation, std::vector<int> lines) {
    return {Act::Kind::Hold, operation, std::move(lines)};
}
Act release(Operation operation, std::vector<int> lines) {
    return {Act::Kind::Release, operation, std::move(lines)};
}
Act waitHeld(Operation operation, int line) { return {Act::Kind::WaitHeld, operation, {line}}; }
// F5: the folder read again, the picture on screen looked at again on a worker.
Act reread() { return {Act::Kind::Reread, {}, {}}; }
// The line's file replaced by a 64 x 48 picture.
Act rewrite(int line) { return {Act::Kind::Rewrite, {}, {line}}; }
// Every decode ahead done (nothing may be held).
Act idle() { return {Act::Kind::Idle, {}, {}}; }

constexpr Operation kLook = Operation::PictureIdentity;  // a file looked at before its decode
constexpr Operation kDecode = Operation::LoadPicture;

class AskedPictureTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        source = path(QStringLiteral("source"));
    }
    void TearDown() override {
        held.releaseAll();
        WindowTest::TearDown();
    }

    QString file(int line) const { return source + QLatin1Char('/') + lineName(line); }
    static QSize sizeOf(int line) { return {20 + line, 16}; }

    // The facts line says nothing, or describes the picture on screen, or the selected file
    // whose fault the status line names.
    void expectFactsOfWhatIsShown(const char* when) const {
        const QString facts = factsLine->text();
        if (facts.isEmpty()) return;
        if (preview->isVisible()) {
            const QSize shown = measure->size();
            const QString size = QStringLiteral("%1×%2").arg(shown.width()).arg(shown.height());
            EXPECT_TRUE(facts.startsWith(size)) << when << ": " << facts.toStdString()
                                                << " beside a picture of " << size.toStdString();
            return;
        }
        EXPECT_TRUE(statusLine->text().contains(files->fileName().shown()))
            << when << ": " << facts.toStdString() << " while nothing is shown ("
            << statusLine->text().toStdString() << ")";
    }

    void run(const Act& act) {
        switch (act.kind) {
            case Act::Kind::Down:
            case Act::Kind::Up:
                for (std::size_t i = 0; i < act.lines.size(); ++i) {
                    QTest::keyClick(files, act.kind == Act::Kind::Down ? Qt::Key_Down : Qt::Key_Up);
                    // What has arrived meanwhile is taken, as between two presses.
                    QCoreApplication::processEvents();
                    expectFactsOfWhatIsShown("after a press");
                }
                return;
            case Act::Kind::Hold:
                for (const int line : act.lines) held.hold(act.operation, line);
                return;
            case Act::Kind::Release:
                for (const int line : act.lines) held.release(act.operation, line);
                return;
            case Act::Kind::WaitHeld:
                // The window goes on meanwhile: what it asks may come from its own events.
                waitFor([&] { return held.isHeld(act.operation, act.lines.front()); },
                        "a worker at the held step");
                return;
            case Act::Kind::Reread:
                QTest::keyClick(files, Qt::Key_F5);
                return;
            case Act::Kind::Rewrite:
                writePicture(file(act.lines.front()), 64, 48, "JPEG");
                return;
            case Act::Kind::Idle:
                test::Seam::waitUntilIdle(window->previews());
                QCoreApplication::processEvents();
                return;
        }
    }

    QString source;
    HeldSteps held{platform};
    FileList* files = nullptr;
    PictureBox* preview = nullptr;
    QWidget* measure = nullptr;
    QLabel* factsLine = nullptr;
    QLabel* statusLine = nullptr;
};

TEST_F(AskedPictureTest, TheSelectedPictureArrivesWhateverTheOrderOfAsksAndArrivals) {
    constexpr int kLines = 12;
    struct Case {
        const char* what;
        std::vector<int> faulty;  // lines that are not pictures
        std::vector<Act> acts;    // the holds among them before the first are set at opening
        int selectedAtEnd;        // the line the walk ends on
        QSize shownAtEnd{};       // its picture's size, when not the line's own
    };
    const std::vector<Case> cases{
        {"superseded while its file is looked at, every worker held",
         {},
         {hold(kLook, {1, 2, 3, 4, 5}), down(5), release(kLook, {1, 2, 3, 4, 5})},
         5},
        {"superseded while decoding, the decodes let go one by one",
         {},
         {hold(kDecode, {1, 2, 3, 4, 5, 6}), down(5), release(kDecode, {1}), release(kDecode, {2}),
          release(kDecode, {3}), release(kDecode, {4, 5, 6})},
         5},
        {"superseded while decoding, the newest decode let go first",
         {},
         {hold(kDecode, {1, 2, 3, 4, 5}), down(4), release(kDecode, {4}), release(kDecode, {5}),
          release(kDecode, {3, 2, 1})},
         4},
        {"asked again while it decodes, a kept one asked between",
         {},
         {hold(kDecode, {1}), down(), waitHeld(kDecode, 1), down(), up(), release(kDecode, {1})},
         1},
        {"back to a line whose decode was dropped",
         {},
         {hold(kDecode, {1, 2, 3}), down(7), up(3), release(kDecode, {1, 2, 3})},
         4},
        {"back past the held lines to the kept first picture",
         {},
         {hold(kDecode, {1, 2, 3}), down(5), up(5), release(kDecode, {1, 2, 3})},
         0},
        {"a decode that fails on the line the walk stops at",
         {6},
         {hold(kDecode, {1, 2, 3}), down(6), release(kDecode, {1, 2, 3})},
         6},
        {"a decode that fails on a line passed over",
         {3},
         {hold(kDecode, {1, 2, 3}), down(5), release(kDecode, {1, 2, 3})},
         5},
        {"the kept picture looked at again while a newer ask waits",
         {},
         {idle(), hold(kLook, {0}), hold(kDecode, {4, 5, 6, 7}), reread(), waitHeld(kLook, 0),
          down(4), release(kLook, {0}), release(kDecode, {4, 5, 6, 7})},
         4},
        {"the kept picture found changed while a newer ask waits",
         {},
         {idle(), hold(kLook, {0}), hold(kDecode, {4, 5, 6, 7}), reread(), waitHeld(kLook, 0),
          rewrite(0), down(4), release(kLook, {0}), release(kDecode, {4, 5, 6, 7})},
         4},
        {"back to the kept picture while it is looked at again",
         {},
         {idle(), hold(kLook, {0}), reread(), waitHeld(kLook, 0), down(), up(),
          release(kLook, {0})},
         0},
        {"back to the kept picture found changed while it was looked at",
         {},
         {idle(), hold(kLook, {0}), reread(), waitHeld(kLook, 0), rewrite(0), down(), up(),
          release(kLook, {0})},
         0,
         QSize(64, 48)},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, and the window opened on it afresh.
        source = path(QStringLiteral("source-%1").arg(++number));
        ASSERT_TRUE(QDir().mkpath(source));
        for (int line = 0; line < kLines; ++line) {
            if (std::find(c.faulty.begin(), c.faulty.end(), line) != c.faulty.end()) {
                test::writeFile(file(line), "not a picture");
            } else {
                writePicture(file(line), sizeOf(line).width(), sizeOf(line).height(), "JPEG");
            }
        }
        platform.messages.clear();
        open();
        files = find<FileList>(QStringLiteral("filList"));
        preview = find<PictureBox>(QStringLiteral("Picture1"));
        measure = find<QWidget>(QStringLiteral("Image1"));
        factsLine = find<QLabel>(QStringLiteral("factsLine"));
        statusLine = find<QLabel>(QStringLiteral("statusLine"));
        // The holds set before the first other act already hold the decodes ahead of the
        // first line.
        std::size_t next = 0;
        for (; next < c.acts.size() && c.acts[next].kind == Act::Kind::Hold; ++next) {
            run(c.acts[next]);
        }
        ASSERT_TRUE(window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                        ->setPath(FileName::fromText(source)));
        ASSERT_TRUE(filesListed());
        settle();
        ASSERT_EQ(files->listIndex(), 0);
        ASSERT_TRUE(window->state().picLoaded);
        files->setFocus();
        for (; next < c.acts.size(); ++next) run(c.acts[next]);
        held.releaseAll();
        settle();

        EXPECT_EQ(files->listIndex(), c.selectedAtEnd);
        expectFactsOfWhatIsShown("at the end");
        if (std::find(c.faulty.begin(), c.faulty.end(), c.selectedAtEnd) != c.faulty.end()) {
            EXPECT_EQ(platform.messages, QStringList{kFaulty});
            EXPECT_FALSE(window->state().picLoaded);
            EXPECT_FALSE(preview->isVisible());
            EXPECT_TRUE(statusLine->text().contains(lineName(c.selectedAtEnd)))
                << statusLine->text().toStdString();
            continue;
        }
        const QSize expected = c.shownAtEnd.isValid() ? c.shownAtEnd : sizeOf(c.selectedAtEnd);
        EXPECT_TRUE(window->state().picLoaded);
        EXPECT_TRUE(preview->isVisible());
        EXPECT_EQ(measure->size(), expected);
        EXPECT_TRUE(factsLine->text().startsWith(
            QStringLiteral("%1×%2").arg(expected.width()).arg(expected.height())))
            << factsLine->text().toStdString();
        EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u' ').toStdString();
    }
}

}  // namespace
}  // namespace zubrik
