// SPDX-License-Identifier: MIT
#include "platform/files/content_hash.h"

#include <xxhash.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "core/write_pace.h"

namespace zubrik {

namespace {

// Streams bytes through one XXH3 state to get a 64-bit hash, whether a caller adds pieces itself
// or hashOpenFile feeds it a whole file in 1 MiB blocks.
constexpr std::size_t kReadSize = std::size_t{1} << 20;

}  // namespace

void ContentHasher::StateDeleter::operator()(XXH3_state_s* state) const { XXH3_freeState(state); }

ContentHasher::ContentHasher() : state_(XXH3_createState()) {
    // Without its state (no memory) the hash stays unknown, and nothing trusts it.
    if (state_) XXH3_64bits_reset(state_.get());
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::add(const char* data, std::size_t size) {
    if (state_ && size > 0) XXH3_64bits_update(state_.get(), data, size);
}

ContentHash ContentHasher::result() const {
    if (!state_) return {};
    // The digest leaves the state as it is, so more bytes can be added afterwards.
    return ContentHash{true, XXH3_64bits_digest(state_.get())};
}

int hashOpenFile(int fd, ContentHash& hash, const CopyWatch* watch) {
    ContentHasher hasher;
    std::vector<char> buffer(kReadSize);
    std::size_t piece = write_pace::kFirstPiece;
    off_t offset = 0;
    for (;;) {
        if (watch != nullptr && watch->cancelled.load(std::memory_order_relaxed)) {
            return ECANCELED;
        }
        const auto started = std::chrono::steady_clock::now();
        const ssize_t got = pread(fd, buffer.data(), std::min(piece, buffer.size()), offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        hasher.add(buffer.data(), static_cast<std::size_t>(got));
        offset += got;
        piece = nextPieceSize(piece, std::chrono::steady_clock::now() - started);
    }
    hash = hasher.result();
    return 0;
}

}  // namespace zubrik
