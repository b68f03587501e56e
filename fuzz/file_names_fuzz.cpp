// Any bytes as a name: they come back from their QString exactly, and the text shown for them
// never holds an escape (a lone surrogate), whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/file_names.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "the name codec broke its promise: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString name = zubrik::nameFromBytes(bytes);
    check(zubrik::bytesOfName(name) == bytes, "bytes round trip");
    const QString shown = zubrik::shownName(name);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar unit = shown.at(i);
        if (unit.isHighSurrogate() && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        check(!unit.isSurrogate(), "a lone surrogate in the text shown");
    }
    return 0;
}
