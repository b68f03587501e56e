// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <algorithm>

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/burst.h"
#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "work/work_queue.h"

namespace zubrik {

// The frames of the bursts around the line the user is on: when each was shot, how sharp it is,
// and which is the sharpest of its burst. Times come from the files' heads, cheap even on a
// card; only the frames that belong to a burst are decoded once more to be measured, at one
// size for all so their figures compare: a picture alone costs nothing beyond its preview. A burst
// that goes on past the lines around is followed to its end, so its mark never moves when the user
// walks on.
class BurstSurvey : public QObject {
    Q_OBJECT
public:
    static constexpr int kReach = 8;    // lines either side of the one the user is on
    static constexpr int kFollow = 60;  // lines read past them along a burst that goes on
    // The lines either side a caller hands over: all a survey may read.
    static constexpr int kLinesAround = kReach + kFollow + 1;
    static constexpr int kMeasureSide = 1024;  // device pixels of the long side measured
    static constexpr int kWorkers = 2;

    // The list's lines around the user's, in order: at most kLinesAround either side, so a
    // folder of any size hands over a few names.
    struct LinesAround {
        std::vector<FileName> lines;
        int at = -1;              // the user's line among them; -1 for none
        bool moreBefore = false;  // the list goes on before the first / after the last
        bool moreAfter = false;
    };
    // The lines around the given one of a list of `count` lines, each named by `nameAt`.
    template <typename NameAt>
    static LinesAround around(int line, int count, NameAt nameAt) {
        LinesAround around;
        if (line < 0 || line >= count) return around;
        const int first = std::max(0, line - kLinesAround);
        const int last = std::min(count - 1, line + kLinesAround);
        for (int i = first; i <= last; ++i) around.lines.push_back(nameAt(i));
        around.at = line - first;
        around.moreBefore = first > 0;
        around.moreAfter = last < count - 1;
        return around;
    }

    explicit BurstSurvey(PictureDecoder& decoder, QObject* parent = nullptr);

    // The user is on a line: the lines around it are read and measured, nearest first; what
    // was asked for before and has not started is dropped. What is known of a file is kept
    // by its name, whichever lines are handed over later.
    void lookAround(LinesAround around);
    // The folder is left: nothing more is read, and nothing known is kept.
    void forgetAll();

    // The file's figure once measured.
    std::optional<int> sharpness(const FileName& path) const;
    bool isSharpest(const FileName& path) const { return sharpest_.count(path) != 0; }
    // Nothing is read, waits or is on its way back.
    bool idle() const { return waiting_.empty() && running_ == 0; }

signals:
    // A figure or a mark changed.
    void changed();
    void becameIdle();

private:
    enum class Step { Time, Sharpness };
    struct Ask {
        FileName path;
        Step step;
    };
    struct Known {
        bool read = false;
        bool reading = false;
        std::optional<std::int64_t> shotAt;
        bool measured = false;
        bool measuring = false;
        bool faulty = false;  // could not be decoded: no figure, never the sharpest
        std::optional<int> sharpness;
    };

    const Known& knownAt(int line) const;
    BurstFrame frameAt(int line) const;
    void plan();
    void askTime(int line);
    void askSharpness(int line);
    // The last line of the burst that reaches past `edge` going by `step`, its time asked for
    // where the next line is not read yet.
    int followBurst(int edge, int step);
    bool inBurst(int line) const;
    void startWaiting();
    void finished();
    void judge();

    PictureDecoder& decoder_;
    LinesAround around_;
    std::map<FileName, Known> known_;
    std::set<FileName> sharpest_;
    std::deque<Ask> waiting_;  // on this thread: the workers get a job only when one is free
    int running_ = 0;
    int generation_ = 0;  // one more for each forgetAll: what was running before is dropped
    WorkQueue queue_{Waiting::InOrder, kWorkers};
};

}  // namespace zubrik
