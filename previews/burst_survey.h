// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "core/burst.h"
#include "platform/file_name.h"
#include "platform/pictures/picture_decoder.h"
#include "work/work_queue.h"

namespace zubrik {

// The frames of the bursts around the line the user is on: when each was shot, how sharp it is,
// and which is the sharpest of its burst. Times come from the files' heads, cheap even on a
// card; only the line the user is on and the frames that belong to a burst are decoded to be
// measured, at one size for all so their figures compare. A burst that goes on past the lines
// around is followed to its end, so its mark never moves when the user walks on.
class BurstSurvey : public QObject {
    Q_OBJECT
public:
    static constexpr int kReach = 8;           // lines either side of the one the user is on
    static constexpr int kFollow = 60;         // lines read past them along a burst that goes on
    static constexpr int kMeasureSide = 1024;  // device pixels of the long side measured
    static constexpr int kWorkers = 2;

    explicit BurstSurvey(PictureDecoder& decoder, QObject* parent = nullptr);

    // The folder's lines in the list's order. What is known of a file still among them is
    // kept; the rest is forgotten.
    void setLines(const std::vector<FileName>& lines);
    // The user is on this line: the lines around it are read and measured, nearest first;
    // what was asked for farther away and has not started is dropped.
    void lookAround(int line);

    // The line's figure once measured.
    std::optional<int> sharpness(int line) const;
    bool isSharpest(int line) const;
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

    BurstFrame frameAt(int line) const;
    void plan();
    void askTime(int line);
    void askSharpness(int line);
    // The last line of the burst that reaches past `edge` going by `step`, its time asked for
    // where the next line is not read yet.
    int followBurst(int edge, int step);
    bool inBurst(int line) const;
    void startWaiting();
    void timeRead(const FileName& path, std::optional<std::int64_t> shotAt);
    void measured(const FileName& path, std::optional<int> sharpness);
    void finished();
    void judge();

    PictureDecoder& decoder_;
    std::vector<FileName> lines_;
    std::vector<Known> known_;  // by line
    std::map<FileName, int> lineOf_;
    std::vector<bool> sharpest_;
    int around_ = -1;
    std::deque<Ask> waiting_;  // on this thread: the workers get a job only when one is free
    int running_ = 0;
    WorkQueue queue_{Waiting::InOrder, kWorkers};
};

}  // namespace zubrik
