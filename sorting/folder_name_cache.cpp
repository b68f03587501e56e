// SPDX-License-Identifier: MIT
#include "sorting/folder_name_cache.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace zubrik {

namespace {

// Answers from memory whether a name is taken in a followed folder. follow() enters a folder, sets
// up its watch and calls read(), which queues the key for a one-thread pool; the worker lists the
// folder, leaves the result in read_ and posts applyNextRead(), whose apply() replaces the stored
// names and emits changed(). Watch callbacks gather keys in changedFolders_, and the settle timer
// sends those through read() again. Names that queued transfers will take are counted apart, in
// reserved_. The worker shares only the two queues with the other methods, both under readMutex_.
QByteArray keyOf(const FileName& folder) { return folder.cleaned().bytes(); }

QString foldedName(const FileName& name) { return name.shown().toCaseFolded(); }

// The name with its ASCII letters in the other case.
QByteArray swappedCase(QByteArray name) {
    // Other bytes stay as they are, so a name in UTF-8 remains valid: "a1.jpg" gives "A1.JPG".
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// Whether the folder's volume ignores letter case: a listed name with its letters swapped is
// found there, though no listed name is spelled so. One look, on the worker; a few names are
// tried, as a folder may hold both spellings of some.
bool volumeIgnoresCase(FileSystem& files, const FileName& folder,
                       const std::vector<FileName>& names) {
    constexpr int kMostTried = 8;
    int tried = 0;
    for (const FileName& name : names) {
        const QByteArray swapped = swappedCase(name.bytes());
        // A name without ASCII letters, such as "0001", swaps to itself and would tell nothing; it
        // does not count as a try.
        if (swapped == name.bytes()) continue;
        if (++tried > kMostTried) break;
        const bool listed = std::any_of(names.begin(), names.end(), [&](const FileName& other) {
            return other.bytes() == swapped;
        });
        // With "a.jpg" listed and "A.JPG" not, finding "A.JPG" means the volume matched it to
        // "a.jpg".
        if (!listed) return files.exists(folder.joined(FileName::fromBytes(swapped)));
    }
    // Also the answer for an empty folder or one where no tried name could decide: names then
    // clash only when their bytes are equal.
    return false;
}

}  // namespace

FolderNameCache::FolderNameCache(FileSystem& files, FolderNamesFeed* feed, QObject* parent)
    : QObject(parent), files_(files), feed_(feed) {
    settle_.setSingleShot(true);
    settle_.setInterval(100);
    connect(&settle_, &QTimer::timeout, this, &FolderNameCache::readChangedFolders);
    connect(&work_, &WorkQueue::becameIdle, this, [this] {
        if (idle()) emit becameIdle();
    });
    if (feed_ != nullptr) {
        connect(feed_, &FolderNamesFeed::namesRead, this, &FolderNameCache::take);
        connect(feed_, &FolderNamesFeed::followedChanged, this, &FolderNameCache::listMoved);
    }
}

void FolderNameCache::follow(const FileName& folder) {
    const QByteArray key = keyOf(folder);
    if (folders_.contains(key)) return;
    folders_.insert(key, Folder{});
    if (feed_ != nullptr) feed_->want(folder);
    // The first reading is ours all the same: what a killed run left goes before it.
    if (feed_ == nullptr || !feed_->follows(folder)) watch(key);
    read(key);
}

void FolderNameCache::take(const FileName& folder, const FolderNames& names) {
    const QByteArray key = keyOf(folder);
    if (!folders_.contains(key)) return;
    // After whatever is being read here: the names come in the order they were asked for.
    work_.run<Read>(
        [&files = files_, key, names](const CancelToken&) {
            Read done{key, names, false, false};
            done.ignoresCase = done.listing.error == ErrorNumber::Success &&
                               volumeIgnoresCase(files, FileName::fromBytes(key), names.names);
            return done;
        },
        [this](const Read& done) { apply(done); });
}

void FolderNameCache::listMoved(const FileName& before, const FileName& now) {
    const QByteArray left = keyOf(before);
    if (!before.isEmpty() && folders_.contains(left) && watches_.count(left) == 0) {
        watch(left);
        read(left);
    }
    const QByteArray taken = keyOf(now);
    if (!now.isEmpty() && folders_.contains(taken)) {
        watches_.erase(taken);
        changedFolders_.remove(taken);
    }
}

void FolderNameCache::watch(const QByteArray& key) {
    watches_[key] = files_.watchFolder(FileName::fromBytes(key), [this, key] {
        changedFolders_.insert(key);
        // Starting a running timer begins its 100 ms anew, so the reading waits for a pause in the
        // changes.
        settle_.start();
    });
}

bool FolderNameCache::known(const FileName& folder) const {
    const auto found = folders_.constFind(keyOf(folder));
    return found != folders_.constEnd() && found->known && found->readable;
}

// Reserved paths count whatever is known of the folder. For an unread or unreadable folder the
// answer is otherwise false, which does not mean the name is free: ask known() first.
bool FolderNameCache::taken(const FileName& path) const {
    const FileName cleaned = path.cleaned();
    if (reserved_.contains(cleaned.bytes())) return true;
    const auto found = folders_.constFind(cleaned.folder().bytes());
    if (found == folders_.constEnd() || !found->readable) return false;
    const FileName name = cleaned.lastPart();
    if (found->names.contains(name.bytes())) return true;
    return found->ignoresCase && found->folded.contains(foldedName(name));
}

// A new entry starts from zero. Each reserve() needs one release(): after two for the same path,
// the first release leaves 1 and the path stays taken.
void FolderNameCache::reserve(const FileName& path) { ++reserved_[path.cleaned().bytes()]; }

void FolderNameCache::release(const FileName& path) {
    const auto found = reserved_.find(path.cleaned().bytes());
    if (found == reserved_.end()) return;
    if (--found.value() <= 0) reserved_.erase(found);
}

void FolderNameCache::added(const FileName& path) {
    const FileName cleaned = path.cleaned();
    const auto found = folders_.find(cleaned.folder().bytes());
    if (found == folders_.end()) return;
    // Raised even if the name was listed already, since an overwrite puts another file under the
    // same name.
    ++found->generation;
    found->names.insert(cleaned.lastPart().bytes());
    found->folded.insert(foldedName(cleaned.lastPart()));
}

void FolderNameCache::reread(const FileName& folder) {
    const QByteArray key = keyOf(folder);
    if (folders_.contains(key)) read(key);
}

int FolderNameCache::generation(const FileName& folder) const {
    const auto found = folders_.constFind(keyOf(folder));
    // Zero for a folder not followed; the first reading applied raises a followed folder's count
    // from 0.
    return found == folders_.constEnd() ? 0 : found->generation;
}

bool FolderNameCache::idle() const {
    if (settle_.isActive() || !work_.idle()) return false;
    return std::none_of(folders_.cbegin(), folders_.cend(),
                        [](const Folder& folder) { return folder.reading; });
}

void FolderNameCache::read(const QByteArray& key) {
    Folder& folder = folders_[key];
    if (folder.reading) {
        folder.readAgain = true;
        return;
    }
    folder.reading = true;
    const auto watch = watches_.find(key);
    std::function<void()> startWatch;
    if (watch != watches_.end() && watch->second) startWatch = watch->second->starter();
    work_.run<Read>(
        [&files = files_, key, startWatch = std::move(startWatch)](const CancelToken&) {
            const FileName path = FileName::fromBytes(key);
            // What a killed run left goes before the names are read (once per folder).
            files.removeLeftovers(path);
            if (startWatch) startWatch();
            Read done{key, files.namesIn(path), false};
            done.ignoresCase = done.listing.error == ErrorNumber::Success &&
                               volumeIgnoresCase(files, path, done.listing.names);
            return done;
        },
        [this](const Read& done) { apply(done); });
}

void FolderNameCache::apply(const Read& done) {
    const QByteArray& key = done.key;
    const auto found = folders_.find(key);
    if (found == folders_.end()) return;
    Folder& folder = found.value();
    const bool readAgain = done.own && std::exchange(folder.readAgain, false);
    if (done.own) folder.reading = false;
    folder.known = true;
    ++folder.generation;
    // A folder that cannot be read (not there yet) shows no cue until it can be.
    folder.readable = done.listing.error == ErrorNumber::Success;
    folder.ignoresCase = done.ignoresCase;
    folder.names.clear();
    folder.folded.clear();
    for (const FileName& name : done.listing.names) {
        folder.names.insert(name.bytes());
        folder.folded.insert(foldedName(name));
    }
    if (readAgain) read(key);
    emit changed();
}

void FolderNameCache::readChangedFolders() {
    // The set is emptied first, so changes reported from now on gather for the next timeout.
    const QSet<QByteArray> changed = std::exchange(changedFolders_, {});
    for (const QByteArray& key : changed) {
        if (folders_.contains(key)) read(key);
    }
}

}  // namespace zubrik
