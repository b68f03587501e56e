// SPDX-License-Identifier: MIT
#include "bench/timing_platform.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

#include "bench/measure.h"

namespace zubrik::bench {

// Forwards file, folder and picture calls to an inner platform and adds the time of each to one of
// four totals. timed() makes the call with no lock held and takes the mutex just to book the time,
// so calls on several threads can overlap and their sum can exceed the time that passed. The same
// step keeps the longest single call made on the application's thread. Readers get copies taken
// under that mutex. messageBox() and end() are not forwarded: they note the call and return. The
// template stands above its users because its return type is deduced from the body.
template <typename Call>
auto TimingPlatform::timed(Part part, Call&& call) {
    const Clock::time_point start = Clock::now();
    // The result waits in a local so that the clock can be read between the call and the return. A
    // call that returns void cannot be kept this way. If the call throws, nothing is booked.
    auto result = call();
    const double ms = millisecondsSince(start);
    // Locked after the clock was read, so a wait for the mutex is not counted in ms.
    const std::lock_guard lock(mutex_);
    spent_[part] += ms;
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no thread to compare with, and the time goes into the
    // totals alone. The comparison is strict: of two calls of 12 ms, the first keeps its part.
    if (app && QThread::currentThread() == app->thread() && ms > longestOnGui_.ms) {
        longestOnGui_ = {ms, part};
    }
    return result;
}

// The copy is made in one piece under the lock, so ms and part belong to the same call even while
// workers go on booking.
TimingPlatform::HeldBy TimingPlatform::longestOnGuiThread() const {
    const std::lock_guard lock(mutex_);
    return longestOnGui_;
}

// Indexed by Part. Each entry sums over threads: two decodes of 50 ms side by side add 100 to
// Picture.
std::array<double, TimingPlatform::kParts> TimingPlatform::spentMs() const {
    const std::lock_guard lock(mutex_);
    return spent_;
}

// A call still running at the reset is booked whole afterwards, with the time it spent before it.
// Wait for the workers first if the next figures must hold one step alone.
void TimingPlatform::resetSpent() {
    const std::lock_guard lock(mutex_);
    spent_ = {};
    longestOnGui_ = {};
}

bool TimingPlatform::exists(const FileName& path) {
    return timed(Checks, [&] { return inner_.exists(path); });
}

ErrorNumber TimingPlatform::clearAttributes(const FileName& path) {
    return timed(Transfer, [&] { return inner_.clearAttributes(path); });
}

ErrorNumber TimingPlatform::restoreAttributes(const FileName& path) {
    return timed(Transfer, [&] { return inner_.restoreAttributes(path); });
}

ErrorNumber TimingPlatform::copyFile(const FileName& source, const FileName& target,
                                     ReplaceMode mode, ContentHash* written, CopyWatch* watch) {
    return timed(Transfer, [&] { return inner_.copyFile(source, target, mode, written, watch); });
}

ErrorNumber TimingPlatform::moveFile(const FileName& source, const FileName& target,
                                     ReplaceMode mode, ContentHash* written, CopyWatch* watch) {
    return timed(Transfer, [&] { return inner_.moveFile(source, target, mode, written, watch); });
}

FolderNames TimingPlatform::namesIn(const FileName& folder) {
    return timed(Listing, [&] { return inner_.namesIn(folder); });
}

ErrorNumber TimingPlatform::placeInGroup(const FileName& source, const FileName& target,
                                         ReplaceMode mode, bool move,
                                         std::shared_ptr<GroupNote>& note, PlacedFile* placed,
                                         CopyWatch* watch) {
    return timed(Transfer, [&] {
        return inner_.placeInGroup(source, target, mode, move, note, placed, watch);
    });
}

ErrorNumber TimingPlatform::groupStands(std::shared_ptr<GroupNote>& note,
                                        const std::vector<PlacedFile>& placed) {
    return timed(Transfer, [&] { return inner_.groupStands(note, placed); });
}

ErrorNumber TimingPlatform::finishMove(const PlacedFile& placed) {
    return timed(Transfer, [&] { return inner_.finishMove(placed); });
}

ErrorNumber TimingPlatform::takeBack(const PlacedFile& placed) {
    return timed(Transfer, [&] { return inner_.takeBack(placed); });
}

ErrorNumber TimingPlatform::deleteFile(const FileName& path) {
    return timed(Transfer, [&] { return inner_.deleteFile(path); });
}

bool TimingPlatform::isSameFile(const FileName& first, const FileName& second) {
    return timed(Checks, [&] { return inner_.isSameFile(first, second); });
}

FileIdentity TimingPlatform::identify(const FileName& path) {
    return timed(Checks, [&] { return inner_.identify(path); });
}

ErrorNumber TimingPlatform::deleteIfUnchanged(const FileName& path, const FileIdentity& expected,
                                              const ContentHash& content) {
    return timed(Transfer, [&] { return inner_.deleteIfUnchanged(path, expected, content); });
}

// Booked as Transfer, not Checks, so hashes asked for here count with the copies.
ContentHash TimingPlatform::contentHash(const FileName& path) {
    return timed(Transfer, [&] { return inner_.contentHash(path); });
}

TrashResult TimingPlatform::keepInTrash(const FileName& path) {
    return timed(Transfer, [&] { return inner_.keepInTrash(path); });
}

ErrorNumber TimingPlatform::writeWholeFile(const FileName& path, const QByteArray& bytes) {
    return timed(Transfer, [&] { return inner_.writeWholeFile(path, bytes); });
}

WholeFile TimingPlatform::readWholeFile(const FileName& path, qint64 limit) {
    return timed(Transfer, [&] { return inner_.readWholeFile(path, limit); });
}

ErrorNumber TimingPlatform::makeFolder(const FileName& path) {
    return timed(Transfer, [&] { return inner_.makeFolder(path); });
}

void TimingPlatform::removeLeftovers(const FileName& folder) {
    timed(Checks, [&] {
        inner_.removeLeftovers(folder);
        // Gives timed() a value to keep, as the inner call has none; it is dropped.
        return 0;
    });
}

TrashCheck TimingPlatform::canKeepInTrash(const FileName& path) {
    return timed(Checks, [&] { return inner_.canKeepInTrash(path); });
}

ErrorNumber TimingPlatform::restoreFromTrash(const TrashedFile& trashed, const FileName& path,
                                             ReplaceMode mode) {
    return timed(Transfer, [&] { return inner_.restoreFromTrash(trashed, path, mode); });
}

ErrorNumber TimingPlatform::forgetTrashed(const TrashedFile& trashed) {
    return timed(Transfer, [&] { return inner_.forgetTrashed(trashed); });
}

LoadedPicture TimingPlatform::loadPicture(const FileName& path, const DecodeSizeFor& sizeFor) {
    return timed(Picture, [&] { return inner_.loadPicture(path, sizeFor); });
}

Thumbnail TimingPlatform::loadThumbnail(const FileName& path, const DecodeSizeFor& sizeFor) {
    return timed(Picture, [&] { return inner_.loadThumbnail(path, sizeFor); });
}

LoadedPicture TimingPlatform::loadRegion(const FileName& path, QRect region, QSize size) {
    return timed(Picture, [&] { return inner_.loadRegion(path, region, size); });
}

FileIdentity TimingPlatform::pictureIdentity(const FileName& path) {
    return timed(Checks, [&] { return inner_.pictureIdentity(path); });
}

PictureFacts TimingPlatform::readFacts(const FileName& path) {
    return timed(Picture, [&] { return inner_.readFacts(path); });
}

FolderListing TimingPlatform::listFolder(const FileName& path) {
    return timed(Listing, [&] { return inner_.listFolder(path); });
}

FolderListing TimingPlatform::listFiles(const FileName& path, const FileNameFilter& wanted) {
    return timed(Listing, [&] { return inner_.listFiles(path, wanted); });
}

FolderListing TimingPlatform::listFilesAndNames(const FileName& path, const FileNameFilter& wanted,
                                                std::vector<FileName>& names) {
    return timed(Listing, [&] { return inner_.listFilesAndNames(path, wanted, names); });
}

std::unique_ptr<FolderWatch> TimingPlatform::watchFolder(const FileName& path,
                                                         std::function<void()> changed) {
    // Setting a watch looks the folder up, which a slow volume answers late too.
    return timed(Listing, [&] { return inner_.watchFolder(path, std::move(changed)); });
}

std::vector<Volume> TimingPlatform::mountedVolumes() {
    return timed(Listing, [&] { return inner_.mountedVolumes(); });
}

// Raised without the mutex, unlike the times, so call and read it on one thread.
void TimingPlatform::messageBox(QWidget*, const QString&) { ++messages_; }

void TimingPlatform::end() { ended_ = true; }

}  // namespace zubrik::bench
