// SPDX-License-Identifier: MIT
// The sorting loop end to end: from the transfer click or the Down key to the next picture
// painted, with the pictures decoded ahead and, for comparison, decoded on the click.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/photo_pixels.h"
#include "bench/rows.h"
#include "bench/settle.h"
#include "bench/timing_platform.h"
#include "tests/support/real_platform.h"
#include "tests/support/seam.h"
#include "ui/controls/file_list.h"
#include "ui/main/form1.h"

namespace zubrik::bench {

namespace {

constexpr int kFiles = 400;
// The three ways of pacing take turns, a few steps each, so that the machine's slow and fast
// phases fall on all of them alike.
constexpr int kRounds = 10;
constexpr int kWarmUp = 2;
constexpr int kTimed = 4;
constexpr double kMovePacedBarMs = 15;
constexpr double kCopyPacedAddedBarMs = 10;  // over the copy's own time
constexpr double kDownPacedBarMs = 10;

enum class Action { Copy, Move, Down };
enum class Pace { User, BackToBack, OnTheClick };

const char* actionName(Action action) {
    switch (action) {
        case Action::Copy:
            return "copy click";
        case Action::Move:
            return "move click";
        case Action::Down:
            return "Down key";
    }
    return "";
}

// Waits as a user looking at the picture does, the window's events running meanwhile.
void pause(double ms) {
    const Clock::time_point until = Clock::now() + std::chrono::microseconds(long(ms * 1000));
    while (Clock::now() < until) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void pressDown(FileList& list) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&list, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&list, &release);
}

struct Times {
    std::vector<double> actions;    // to the next picture painted
    std::vector<double> transfers;  // the copy or move within them
    bool allShown = true;

    void add(const Times& more) {
        actions.insert(actions.end(), more.actions.begin(), more.actions.end());
        transfers.insert(transfers.end(), more.transfers.begin(), more.transfers.end());
        allShown = allShown && more.allShown;
    }
};

}  // namespace

// A folder for one way of pacing, and a fresh window on it for each round, so that no round
// finds pictures decoded by another. A new window starts at the first line again; a move has
// taken away the files moved before.
class ClickRun {
public:
    ClickRun(const QString& folder, const QString& picture, int number)
        : source_(folder + QStringLiteral("/run-%1").arg(number)),
          target_(folder + QStringLiteral("/run-%1-target").arg(number)) {
        made_ = makeFolderOfLinks(picture, source_, kFiles) && QDir().mkpath(target_);
    }

    bool made() const { return made_; }

    Times run(Action action, Pace pace, double pauseMs) {
        Times times;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(source_);
        RealPlatform real;
        TimingPlatform platform(real);
        Form1 window(platform, platform, platform);
        QDir::setCurrent(previous);
        test::Seam::setDecodingAhead(window.previews(), pace != Pace::OnTheClick);
        window.show();
        window.session().destinations().setFolder(0, FileName::fromText(target_));
        if (action == Action::Move) {
            window.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
        }
        // The start folder is read on the lists' workers first.
        runUntil([&window] { return window.settled(); });
        window.dirList_Change();
        times.allShown = untilPictureShown(window);
        auto* list = window.findChild<FileList*>(QStringLiteral("filList"));
        list->setFocus();
        test::Seam::waitUntilIdle(window.previews());
        for (int i = 0; i < kWarmUp + kTimed; ++i) {
            platform.resetSpent();
            const double ms = timeMs([&] {
                if (action == Action::Down) {
                    pressDown(*list);
                } else {
                    window.CopyCmd_Click(0);
                }
                untilPictureShown(window);
            });
            times.allShown = times.allShown && window.state().picLoaded;
            if (i >= kWarmUp) {
                times.actions.push_back(ms);
                times.transfers.push_back(platform.spentMs()[TimingPlatform::Transfer]);
            }
            if (pace == Pace::User) pause(pauseMs);
        }
        times.allShown = times.allShown && platform.messages() == 0;
        return times;
    }

private:
    QString source_;
    QString target_;
    bool made_ = false;
};

void addClickRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: clicks and keys to the next picture\n");
    const QString base = folder + QStringLiteral("/clicks");
    const QString picture = base + QStringLiteral("/photo.jpg");
    const std::string what = "6000 x 4000";
    if (!QDir().mkpath(base) || !writeJpeg(picture, PhotoPixels(6000, 4000, 43), 90)) {
        report.add({"4 clicks", "not measured", "no photo", "-", "-", Holds::No});
        return;
    }
    int number = 0;
    for (const Action action : {Action::Move, Action::Copy, Action::Down}) {
        const std::string name = std::string("4 ") + actionName(action) + ", " + what;
        // Decoding on the click first: its time sets the user's pause, long enough for one
        // decode and a half.
        ClickRun onClick(base, picture, ++number);
        ClickRun paced(base, picture, ++number);
        ClickRun held(base, picture, ++number);
        if (!onClick.made() || !paced.made() || !held.made()) {
            report.add(
                {name, "not measured", "the folders could not be made", "-", "-", Holds::No});
            return;
        }
        Times clicked;
        Times user;
        Times backToBack;
        double pauseMs = 0;
        // Back to back against decoding on the click round by round, each pair run one after
        // the other, since the machine's phases move both by a third.
        std::vector<double> heldAgainstClicked;
        for (int round = 0; round < kRounds; ++round) {
            // The two take turns to go first.
            Times heldRound;
            if (round % 2 == 1) heldRound = held.run(action, Pace::BackToBack, 0);
            const Times clickedRound = onClick.run(action, Pace::OnTheClick, 0);
            if (round % 2 == 0) heldRound = held.run(action, Pace::BackToBack, 0);
            clicked.add(clickedRound);
            backToBack.add(heldRound);
            heldAgainstClicked.push_back(median(clickedRound.actions) / median(heldRound.actions));
            if (round == 0) {
                const double decodeMs = median(clicked.actions) - median(clicked.transfers);
                pauseMs = std::max(1.5 * decodeMs, 30.0);
            }
            user.add(paced.run(action, Pace::User, pauseMs));
        }
        if (!clicked.allShown || !user.allShown || !backToBack.allShown) {
            report.add({name, "not measured", "a picture was not shown", "-", "-", Holds::No});
            continue;
        }
        const double userMs = median(user.actions);
        const double transferMs = median(user.transfers);
        const double clickedMs = median(clicked.actions);
        const double heldMs = median(backToBack.actions);
        std::string bar;
        bool holds = false;
        std::string comparison = "decoded on the click " + formatMs(clickedMs);
        switch (action) {
            case Action::Move:
                bar = "≤ " + formatMs(kMovePacedBarMs);
                holds = userMs <= kMovePacedBarMs;
                break;
            case Action::Copy:
                bar = "≤ copy + " + formatMs(kCopyPacedAddedBarMs);
                holds = userMs <= transferMs + kCopyPacedAddedBarMs;
                comparison += ", the copy itself " + formatMs(transferMs);
                break;
            case Action::Down:
                bar = "≤ " + formatMs(kDownPacedBarMs);
                holds = userMs <= kDownPacedBarMs;
                break;
        }
        report.add({name + ", user-paced (pause " + formatMs(pauseMs) + ")", formatMs(userMs),
                    comparison, formatFaster(clickedMs / userMs), bar, holdsIf(holds)});
        const double heldRatio = median(heldAgainstClicked);
        report.add({name + ", back to back", formatMs(heldMs),
                    "decoded on the click " + formatMs(clickedMs), formatFaster(heldRatio),
                    "≤ decoded on the click", holdsIf(heldRatio >= 1)});
    }
}

}  // namespace zubrik::bench
