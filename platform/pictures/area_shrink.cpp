// SPDX-License-Identifier: MIT
#include "platform/pictures/area_shrink.h"

#include <algorithm>

namespace zubrik {

// Coordinates are scaled so that they stay whole: a source column x covers [x*W, (x+1)*W) and
// a target column X covers [X*w, (X+1)*w), so every weight is an integer and a target pixel's
// weights add up to w*h.
AreaShrink::AreaShrink(QSize source, QSize target, int channels, bool opaque, bool topDown)
    : source_(source),
      target_(target),
      channels_(channels),
      opaque_(opaque),
      topDown_(topDown),
      result_(target, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied),
      spans_(target.width()),
      current_(std::size_t(source.width()) * channels),
      next_(current_.size()),
      plain_(current_.size()) {
    const std::int64_t w = source.width();
    const std::int64_t W = target.width();
    // Shrinking 5 columns to 2, target column 0 covers [0, 5): source columns 0 and 1 weigh 2 each
    // and column 2 weighs 1. Target column 1 covers [5, 10) and takes the other 1 of column 2.
    // Both add up to 5, the source width.
    for (std::int64_t X = 0; X < W; ++X) {
        const std::int64_t start = X * w;
        const std::int64_t stop = start + w;
        Span& span = spans_[X];
        span.first = static_cast<int>(start / W);
        // stop is exclusive. Without the -1, a span ending on a column edge would take in one
        // column too many, and the last span would index past the row.
        span.last = static_cast<int>((stop - 1) / W);
        if (span.first == span.last) {
            span.firstWeight = static_cast<std::uint64_t>(w);
        } else {
            span.firstWeight = static_cast<std::uint64_t>((span.first + 1) * W - start);
            span.lastWeight = static_cast<std::uint64_t>(stop - std::int64_t(span.last) * W);
        }
    }
}

// The restrict pointers let the compiler vectorise these loops: a row never overlaps the sums.
void AreaShrink::addWeighted(const std::uint8_t* row, std::uint64_t* into, std::uint64_t weight) {
    const std::uint8_t* __restrict from = row;
    std::uint64_t* __restrict to = into;
    const std::size_t count = current_.size();
    for (std::size_t i = 0; i < count; ++i) to[i] += weight * from[i];
}

void AreaShrink::flushPlain() {
    // A source row wholly inside a target row counts with its full height, which is the target
    // height in the scaled units.
    const std::uint64_t weight = static_cast<std::uint64_t>(target_.height());
    const std::size_t count = current_.size();
    for (std::size_t i = 0; i < count; ++i) {
        current_[i] += weight * plain_[i];
        plain_[i] = 0;
    }
    plainRows_ = 0;
}

void AreaShrink::addRow(const std::uint8_t* row) {
    // Rows past the source height are ignored, so the sums never outweigh the total that emitRow
    // divides by.
    if (rowsIn_ >= source_.height()) return;
    const std::int64_t h = source_.height();
    const std::int64_t H = target_.height();
    const std::int64_t start = rowsIn_ * H;
    const std::int64_t stop = start + H;
    const std::int64_t targetEnd = (rowsOut_ + 1) * h;
    ++rowsIn_;
    // With 5 rows shrunk to 2, rows 0 and 1 end at 2 and 4, inside the first target row, which
    // ends at 5. Row 2 covers [4, 6) and is split 1 to 1 below.
    if (stop <= targetEnd) {
        // Wholly inside: summed unweighted, in 32 bits, which vectorises well; flushed long
        // before 255 times the count could overflow.
        const std::uint8_t* __restrict from = row;
        std::uint32_t* __restrict to = plain_.data();
        const std::size_t count = plain_.size();
        for (std::size_t i = 0; i < count; ++i) to[i] += from[i];
        if (++plainRows_ == 1 << 16) flushPlain();
        if (stop == targetEnd) emitRow();
        return;
    }
    // The target is no taller than the source, so a row crosses at most one target edge and two
    // buffers are enough.
    addWeighted(row, current_.data(), static_cast<std::uint64_t>(targetEnd - start));
    addWeighted(row, next_.data(), static_cast<std::uint64_t>(stop - targetEnd));
    emitRow();
}

void AreaShrink::emitRow() {
    // The unweighted rows still waiting belong to this target row and must be in the sums before
    // they are divided.
    flushPlain();
    if (rowsOut_ < target_.height()) {
        const int y = topDown_ ? rowsOut_ : target_.height() - 1 - rowsOut_;
        auto* out = reinterpret_cast<QRgb*>(result_.scanLine(y));
        // Column weights add up to the source width and row weights to its height, so their
        // product turns a sum into a mean.
        const std::uint64_t total = std::uint64_t(source_.width()) * source_.height();
        const std::uint64_t half = total / 2;
        const int channels = channels_;
        const std::uint64_t* sums = current_.data();
        for (const Span& span : spans_) {
            std::uint64_t value[4] = {0, 0, 0, 0};
            const std::uint64_t W = static_cast<std::uint64_t>(target_.width());
            for (int c = 0; c < channels; ++c) {
                std::uint64_t sum = span.firstWeight * sums[std::size_t(span.first) * channels + c];
                if (span.last != span.first) {
                    std::uint64_t middle = 0;
                    // Inner columns are covered whole and share one weight, so they are added
                    // first and multiplied once.
                    for (int x = span.first + 1; x < span.last; ++x) {
                        middle += sums[std::size_t(x) * channels + c];
                    }
                    sum +=
                        W * middle + span.lastWeight * sums[std::size_t(span.last) * channels + c];
                }
                // Adding half rounds to nearest: with a total of 25, a sum of 60 gives 2 and 65
                // gives 3.
                value[c] = std::min<std::uint64_t>(255, (sum + half) / total);
            }
            // A premultiplied colour may not exceed its alpha, so each is capped by it.
            const std::uint64_t alpha = opaque_ || channels < 4 ? 255 : value[3];
            *out++ = qRgba(static_cast<int>(std::min(value[2], alpha)),
                           static_cast<int>(std::min(value[1], alpha)),
                           static_cast<int>(std::min(value[0], alpha)), static_cast<int>(alpha));
        }
    }
    ++rowsOut_;
    // The share already gathered for the following row becomes its starting sum; the old buffer is
    // cleared so that finished sums don't leak into a later row.
    std::swap(current_, next_);
    std::fill(next_.begin(), next_.end(), 0);
}

QImage AreaShrink::finish() {
    // Zero rows go through addRow like real ones, so each target row still due is emitted.
    std::vector<std::uint8_t> empty(plain_.size(), 0);
    while (rowsIn_ < source_.height()) addRow(empty.data());
    return result_;
}

}  // namespace zubrik
