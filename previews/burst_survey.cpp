// SPDX-License-Identifier: MIT
#include "previews/burst_survey.h"

#include "previews/focus_peaking.h"

namespace zubrik {

namespace {

bool shotTogether(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) {
    if (!a || !b) return false;
    const std::int64_t gap = *b - *a;
    return gap >= -kBurstGapSeconds && gap <= kBurstGapSeconds;
}

}  // namespace

BurstSurvey::BurstSurvey(PictureDecoder& decoder, QObject* parent)
    : QObject(parent), decoder_(decoder) {}

void BurstSurvey::lookAround(LinesAround around) {
    around_ = std::move(around);
    if (around_.at >= static_cast<int>(around_.lines.size())) around_.at = -1;
    judge();
    plan();
    startWaiting();
}

void BurstSurvey::forgetAll() {
    around_ = {};
    known_.clear();
    sharpest_.clear();
    waiting_.clear();
    ++generation_;
    emit changed();
}

std::optional<int> BurstSurvey::sharpness(const FileName& path) const {
    const auto found = known_.find(path);
    if (found == known_.end()) return std::nullopt;
    return found->second.sharpness;
}

const BurstSurvey::Known& BurstSurvey::knownAt(int line) const {
    static const Known kNothing;
    const auto found = known_.find(around_.lines[static_cast<std::size_t>(line)]);
    return found == known_.end() ? kNothing : found->second;
}

BurstFrame BurstSurvey::frameAt(int line) const {
    const Known& known = knownAt(line);
    BurstFrame frame{known.read, known.shotAt, std::nullopt};
    if (known.measured) frame.sharpness = known.faulty ? 0 : known.sharpness;
    return frame;
}

bool BurstSurvey::inBurst(int line) const {
    const Known& here = knownAt(line);
    if (!here.read) return false;
    const auto together = [&](int other) {
        if (other < 0 || other >= static_cast<int>(around_.lines.size())) return false;
        const Known& there = knownAt(other);
        return there.read && shotTogether(here.shotAt, there.shotAt);
    };
    return together(line - 1) || together(line + 1);
}

void BurstSurvey::plan() {
    waiting_.clear();
    const int at = around_.at;
    if (at < 0) return;
    const int last = static_cast<int>(around_.lines.size()) - 1;
    askTime(at);
    for (int distance = 1; distance <= kReach; ++distance) {
        askTime(at + distance);
        askTime(at - distance);
    }
    const int right = followBurst(std::min(at + kReach, last), 1);
    const int left = followBurst(std::max(at - kReach, 0), -1);
    if (inBurst(at)) askSharpness(at);
    for (int distance = 1; at + distance <= right || at - distance >= left; ++distance) {
        for (const int line : {at + distance, at - distance}) {
            if (line >= left && line <= right && inBurst(line)) askSharpness(line);
        }
    }
}

int BurstSurvey::followBurst(int edge, int step) {
    const int last = static_cast<int>(around_.lines.size()) - 1;
    for (int followed = 0; followed < kFollow; ++followed) {
        const int next = edge + step;
        if (next < 0 || next > last) return edge;
        const Known& here = knownAt(edge);
        if (!here.read || !here.shotAt) return edge;
        const Known& there = knownAt(next);
        if (!there.read) {
            askTime(next);
            return edge;
        }
        if (!shotTogether(here.shotAt, there.shotAt)) return edge;
        edge = next;
    }
    return edge;
}

void BurstSurvey::askTime(int line) {
    if (line < 0 || line >= static_cast<int>(around_.lines.size())) return;
    const Known& known = knownAt(line);
    if (known.read || known.reading) return;
    waiting_.push_back({around_.lines[static_cast<std::size_t>(line)], Step::Time});
}

void BurstSurvey::askSharpness(int line) {
    if (line < 0 || line >= static_cast<int>(around_.lines.size())) return;
    const Known& known = knownAt(line);
    if (known.measured || known.measuring) return;
    waiting_.push_back({around_.lines[static_cast<std::size_t>(line)], Step::Sharpness});
}

void BurstSurvey::startWaiting() {
    while (running_ < kWorkers && !waiting_.empty()) {
        const Ask ask = waiting_.front();
        waiting_.pop_front();
        Known& known = known_[ask.path];
        ++running_;
        const FileName path = ask.path;
        const int generation = generation_;
        PictureDecoder& decoder = decoder_;
        if (ask.step == Step::Time) {
            known.reading = true;
            queue_.run<std::optional<std::int64_t>>(
                [&decoder, path](const CancelToken&) -> std::optional<std::int64_t> {
                    const PictureFacts facts = decoder.readFacts(path);
                    if (!facts.dateTaken) return std::nullopt;
                    return cameraSeconds(facts.dateTaken->toStdString());
                },
                [this, path, generation](std::optional<std::int64_t> shotAt) {
                    if (generation == generation_) {
                        Known& read = known_[path];
                        read.reading = false;
                        read.read = true;
                        read.shotAt = shotAt;
                    }
                    finished();
                });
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
                [this, path, generation](std::optional<int> figure) {
                    if (generation == generation_) {
                        Known& measured = known_[path];
                        measured.measuring = false;
                        measured.measured = true;
                        measured.faulty = !figure;
                        measured.sharpness = figure;
                    }
                    finished();
                });
        }
    }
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
    // Where the list goes on past the lines handed over, the line beyond is not read here:
    // a burst reaching it is left as it was judged.
    std::vector<BurstFrame> frames;
    frames.reserve(around_.lines.size() + 2);
    if (around_.moreBefore) frames.push_back({});
    for (int line = 0; line < static_cast<int>(around_.lines.size()); ++line) {
        frames.push_back(frameAt(line));
    }
    if (around_.moreAfter) frames.push_back({});
    const std::vector<std::optional<bool>> judged = judgeBursts(frames);
    const std::size_t offset = around_.moreBefore ? 1 : 0;
    for (std::size_t line = 0; line < around_.lines.size(); ++line) {
        const std::optional<bool>& mark = judged[line + offset];
        if (!mark) continue;
        if (*mark) {
            sharpest_.insert(around_.lines[line]);
        } else {
            sharpest_.erase(around_.lines[line]);
        }
    }
}

}  // namespace zubrik
