// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace zubrik {

// Shrinks a picture that arrives one row at a time straight to a smaller size, each pixel of
// the result the exact area-weighted mean of the pixels it covers. Holds a few rows, never the
// whole picture. Rows are bytes, `channels` (3: blue, green, red; 4: blue, green, red, alpha,
// premultiplied) to a pixel.
class AreaShrink {
public:
    // target no larger than source in either direction; rows come in the order they are
    // stored, the first the bottom one unless topDown. opaque: the fourth channel, if any, is
    // ignored and the result has no alpha.
    AreaShrink(QSize source, QSize target, int channels, bool opaque, bool topDown);

    // False when the result could not be allocated.
    bool isReady() const { return !result_.isNull(); }

    void addRow(const std::uint8_t* row);
    // The shrunk picture, once every source row was added (missing ones count as zero).
    QImage finish();

private:
    void addWeighted(const std::uint8_t* row, std::uint64_t* into, std::uint64_t weight);
    void flushPlain();
    void emitRow();

    struct Span {  // the source columns one target column covers, with the edge weights
        int first = 0;
        int last = 0;  // inclusive
        std::uint64_t firstWeight = 0;
        std::uint64_t lastWeight = 0;  // when last != first
    };

    QSize source_;
    QSize target_;
    int channels_;
    bool opaque_;
    bool topDown_;
    QImage result_;
    std::vector<Span> spans_;
    std::vector<std::uint64_t> current_;  // the target row being filled, weighted
    std::vector<std::uint64_t> next_;     // the share of the row after it
    std::vector<std::uint32_t> plain_;    // rows wholly inside the current target row
    int plainRows_ = 0;
    int rowsIn_ = 0;
    int rowsOut_ = 0;
};

}  // namespace zubrik
