// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>

#include "platform/file_identity.h"
#include "platform/files/copy_watch.h"

struct XXH3_state_s;

namespace zubrik {

// Hashes bytes as they stream past, so that a copy knows what it wrote without reading it
// back.
class ContentHasher {
public:
    ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;
    ~ContentHasher();

    void add(const char* data, std::size_t size);
    ContentHash result() const;

private:
    struct StateDeleter {
        void operator()(XXH3_state_s* state) const;
    };
    std::unique_ptr<XXH3_state_s, StateDeleter> state_;
};

// The hash of an open file's bytes from its start to its end, whatever its offset; 0 or an
// errno value. A stop of the watch (if given) is seen between pieces sized as a copy's: then
// ECANCELED.
int hashOpenFile(int fd, ContentHash& hash, const CopyWatch* watch = nullptr);

}  // namespace zubrik
