// SPDX-License-Identifier: MIT
#include "previews/burst_survey.h"

#include <algorithm>

#include "previews/focus_peaking.h"

namespace zubrik {

BurstSurvey::BurstSurvey(PictureDecoder& decoder, QObject* parent)
    : QObject(parent), decoder_(decoder) {}

void BurstSurvey::setLines(const std::vector<FileName>& lines) {
    std::map<FileName, Known> before;
    for (std::size_t i = 0; i < lines_.size(); ++i) before.emplace(lines_[i], known_[i]);
    lines_ = lines;
    known_.assign(lines_.size(), Known{});
    lineOf_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const int line = static_cast<int>(i);
        lineOf_.emplace(lines_[i], line);
        if (const auto found = before.find(lines_[i]); found != before.end()) {
            known_[i] = found->second;
        }
    }
    // Asks of the old order are dropped; those running still come and are kept by name.
    waiting_.clear();
    around_ = std::min(around_, static_cast<int>(lines_.size()) - 1);
    judge();
    plan();
    startWaiting();
}

void BurstSurvey::lookAround(int line) {
    around_ = lines_.empty() ? -1 : std::clamp(line, 0, static_cast<int>(lines_.size()) - 1);
    plan();
    startWaiting();
}

std::optional<int> BurstSurvey::sharpness(int line) const {
    if (line < 0 || line >= static_cast<int>(known_.size())) return std::nullopt;
    return known_[static_cast<std::size_t>(line)].sharpness;
}

bool BurstSurvey::isSharpest(int line) const {
    return line >= 0 && line < static_cast<int>(sharpest_.size()) &&
           sharpest_[static_cast<std::size_t>(line)];
}

BurstFrame BurstSurvey::frameAt(int line) const {
    const Known& known = known_[static_cast<std::size_t>(line)];
    BurstFrame frame{known.read, known.shotAt, std::nullopt};
    if (known.measured) frame.sharpness = known.faulty ? 0 : known.sharpness;
    return frame;
}

bool BurstSurvey::inBurst(int line) const {
    const auto together = [&](int other) {
        if (other < 0 || other >= static_cast<int>(lines_.size())) return false;
        const BurstFrame a = frameAt(line);
        const BurstFrame b = frameAt(other);
        if (!a.read || !b.read || !a.shotAt || !b.shotAt) return false;
        const std::int64_t gap = *a.shotAt - *b.shotAt;
        return gap >= -kBurstGapSeconds && gap <= kBurstGapSeconds;
    };
    return together(line - 1) || together(line + 1);
}

void BurstSurvey::plan() {
    waiting_.clear();
    if (around_ < 0) return;
    const int last = static_cast<int>(lines_.size()) - 1;
    askTime(around_);
    askSharpness(around_);
    for (int distance = 1; distance <= kReach; ++distance) {
        askTime(around_ + distance);
        askTime(around_ - distance);
    }
    const int right = followBurst(std::min(around_ + kReach, last), 1);
    const int left = followBurst(std::max(around_ - kReach, 0), -1);
    for (int distance = 1; around_ + distance <= right || around_ - distance >= left; ++distance) {
        for (const int line : {around_ + distance, around_ - distance}) {
            if (line >= left && line <= right && inBurst(line)) askSharpness(line);
        }
    }
}

int BurstSurvey::followBurst(int edge, int step) {
    const int last = static_cast<int>(lines_.size()) - 1;
    for (int followed = 0; followed < kFollow; ++followed) {
        const int next = edge + step;
        if (next < 0 || next > last) return edge;
        const Known& here = known_[static_cast<std::size_t>(edge)];
        if (!here.read || !here.shotAt) return edge;
        const Known& there = known_[static_cast<std::size_t>(next)];
        if (!there.read) {
            askTime(next);
            return edge;
        }
        if (!there.shotAt) return edge;
        const std::int64_t gap = *there.shotAt - *here.shotAt;
        if (gap < -kBurstGapSeconds || gap > kBurstGapSeconds) return edge;
        edge = next;
    }
    return edge;
}

void BurstSurvey::askTime(int line) {
    if (line < 0 || line >= static_cast<int>(lines_.size())) return;
    const Known& known = known_[static_cast<std::size_t>(line)];
    if (known.read || known.reading) return;
    waiting_.push_back({lines_[static_cast<std::size_t>(line)], Step::Time});
}

void BurstSurvey::askSharpness(int line) {
    if (line < 0 || line >= static_cast<int>(lines_.size())) return;
    const Known& known = known_[static_cast<std::size_t>(line)];
    if (known.measured || known.measuring) return;
    waiting_.push_back({lines_[static_cast<std::size_t>(line)], Step::Sharpness});
}

void BurstSurvey::startWaiting() {
    while (running_ < kWorkers && !waiting_.empty()) {
        const Ask ask = waiting_.front();
        waiting_.pop_front();
        const auto line = lineOf_.find(ask.path);
        if (line == lineOf_.end()) continue;
        Known& known = known_[static_cast<std::size_t>(line->second)];
        ++running_;
        const FileName path = ask.path;
        PictureDecoder& decoder = decoder_;
        if (ask.step == Step::Time) {
            known.reading = true;
            queue_.run<std::optional<std::int64_t>>(
                [&decoder, path](const CancelToken&) -> std::optional<std::int64_t> {
                    const PictureFacts facts = decoder.readFacts(path);
                    if (!facts.dateTaken) return std::nullopt;
                    return cameraSeconds(facts.dateTaken->toStdString());
                },
                [this, path](std::optional<std::int64_t> shotAt) { timeRead(path, shotAt); });
        } else {
            known.measuring = true;
            queue_.run<std::optional<int>>(
                [&decoder, path](const CancelToken&) -> std::optional<int> {
                    const LoadedPicture picture = decoder.loadPicture(path, [](QSize natural) {
                        const QSize bound(kMeasureSide, kMeasureSide);
                        return natural.boundedTo(bound) == natural
                                   ? natural
                                   : natural.scaled(bound, Qt::KeepAspectRatio);
                    });
                    if (picture.error != ErrorNumber::Success || picture.image.isNull()) {
                        return std::nullopt;
                    }
                    return sharpnessOf(picture.image);
                },
                [this, path](std::optional<int> figure) { measured(path, figure); });
        }
    }
}

void BurstSurvey::timeRead(const FileName& path, std::optional<std::int64_t> shotAt) {
    if (const auto line = lineOf_.find(path); line != lineOf_.end()) {
        Known& known = known_[static_cast<std::size_t>(line->second)];
        known.reading = false;
        known.read = true;
        known.shotAt = shotAt;
    }
    finished();
}

void BurstSurvey::measured(const FileName& path, std::optional<int> sharpness) {
    if (const auto line = lineOf_.find(path); line != lineOf_.end()) {
        Known& known = known_[static_cast<std::size_t>(line->second)];
        known.measuring = false;
        known.measured = true;
        known.faulty = !sharpness;
        known.sharpness = sharpness;
    }
    finished();
}

void BurstSurvey::finished() {
    --running_;
    judge();
    emit changed();
    plan();
    startWaiting();
    if (idle()) emit becameIdle();
}

void BurstSurvey::judge() {
    std::vector<BurstFrame> frames;
    frames.reserve(lines_.size());
    for (int line = 0; line < static_cast<int>(lines_.size()); ++line) {
        frames.push_back(frameAt(line));
    }
    sharpest_ = sharpestOfBursts(frames);
}

}  // namespace zubrik
