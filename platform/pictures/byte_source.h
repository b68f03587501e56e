// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>

#include <cstring>

namespace zubrik {

// Reads a device in large blocks for parsers that go through a file byte by byte.
class ByteSource {
public:
    explicit ByteSource(QIODevice& device) : device_(device) {}
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    bool next(unsigned char& byte) {
        if (at_ == end_ && !refill()) return false;
        byte = static_cast<unsigned char>(buffer_[at_++]);
        return true;
    }

    // Moves to just past the next occurrence of the byte; false at the end of the data.
    bool skipPast(unsigned char wanted) {
        for (;;) {
            if (at_ == end_ && !refill()) return false;
            const void* found = std::memchr(buffer_ + at_, wanted, end_ - at_);
            if (found != nullptr) {
                at_ = static_cast<const char*>(found) - buffer_ + 1;
                return true;
            }
            at_ = end_;
        }
    }

    bool skip(qint64 count) {
        const qint64 buffered = end_ - at_;
        if (count <= buffered) {
            at_ += count;
            return true;
        }
        at_ = end_ = 0;
        const qint64 to = device_.pos() + count - buffered;
        if (to > device_.size()) {  // past the end: nothing left to read
            device_.seek(device_.size());
            return false;
        }
        return device_.seek(to);
    }

private:
    bool refill() {
        const qint64 got = device_.read(buffer_, sizeof buffer_);
        at_ = 0;
        end_ = got > 0 ? got : 0;
        return end_ > 0;
    }

    QIODevice& device_;
    char buffer_[64 * 1024];
    qint64 at_ = 0;
    qint64 end_ = 0;
};

}  // namespace zubrik
