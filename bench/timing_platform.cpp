#include "bench/timing_platform.h"

#include "bench/measure.h"

namespace zubrik::bench {

template <typename Call>
auto TimingPlatform::timed(Part part, Call&& call) {
    const Clock::time_point start = Clock::now();
    auto result = call();
    spent_[part] += millisecondsSince(start);
    return result;
}

bool TimingPlatform::exists(const QString& path) {
    return timed(Checks, [&] { return inner_.exists(path); });
}

ErrorNumber TimingPlatform::clearAttributes(const QString& path) {
    return timed(Transfer, [&] { return inner_.clearAttributes(path); });
}

ErrorNumber TimingPlatform::restoreAttributes(const QString& path) {
    return timed(Transfer, [&] { return inner_.restoreAttributes(path); });
}

ErrorNumber TimingPlatform::copyFile(const QString& source, const QString& target,
                                     ReplaceMode mode) {
    return timed(Transfer, [&] { return inner_.copyFile(source, target, mode); });
}

ErrorNumber TimingPlatform::moveFile(const QString& source, const QString& target,
                                     ReplaceMode mode) {
    return timed(Transfer, [&] { return inner_.moveFile(source, target, mode); });
}

ErrorNumber TimingPlatform::deleteFile(const QString& path) {
    return timed(Transfer, [&] { return inner_.deleteFile(path); });
}

bool TimingPlatform::isSameFile(const QString& first, const QString& second) {
    return timed(Checks, [&] { return inner_.isSameFile(first, second); });
}

LoadedPicture TimingPlatform::loadPicture(const QString& path, const DecodeSizeFor& sizeFor) {
    return timed(Picture, [&] { return inner_.loadPicture(path, sizeFor); });
}

FolderListing TimingPlatform::listFolder(const QString& path) {
    return timed(Listing, [&] { return inner_.listFolder(path); });
}

std::vector<Volume> TimingPlatform::mountedVolumes() {
    return timed(Listing, [&] { return inner_.mountedVolumes(); });
}

void TimingPlatform::messageBox(QWidget*, const QString&) { ++messages_; }

void TimingPlatform::end() { ended_ = true; }

}  // namespace zubrik::bench
