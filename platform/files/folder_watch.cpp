// SPDX-License-Identifier: MIT
// Watching a folder through inotify: the names that come, go or are renamed there, and files
// written there, told on the thread that set the watch once its event loop reads them.
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/files/real_file_system.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

// A file written in place counts when it is closed, not on every write of a copy.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                  IN_ONLYDIR;

// Closing an inotify descriptor that holds a watch waits for the kernel to retire the watch,
// 10 to 15 ms now and then: a whole frame for the window whose list opens another folder. A
// thread of its own closes it; the descriptor is all it is given.
void closeAway(int fd) {
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

// What the watch and its starter share: the starter may still run on a worker after the watch
// has gone, so the descriptor stays open until both are done with it.
struct WatchStart {
    WatchStart(int inotify, QByteArray native) : fd(inotify), path(std::move(native)) {}
    WatchStart(const WatchStart&) = delete;
    WatchStart& operator=(const WatchStart&) = delete;
    ~WatchStart() { closeAway(fd); }
    const int fd;
    const QByteArray path;
    std::once_flag once;
};

class InotifyWatch : public FolderWatch {
public:
    InotifyWatch(std::shared_ptr<WatchStart> start, std::function<void()> changed)
        : start_(std::move(start)),
          notifier_(start_->fd, QSocketNotifier::Read),
          changed_(std::move(changed)) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { read(); });
    }

    std::function<void()> starter() const override {
        return [start = start_] {
            // A folder that cannot be watched (no watches left, a volume that tells nothing)
            // tells nothing: F5 still reads it.
            std::call_once(start->once, [&start] {
                inotify_add_watch(start->fd, start->path.constData(), kEvents);
            });
        };
    }

private:
    void read() {
        // The events themselves matter not: whoever is told reads the folder again.
        alignas(inotify_event) char buffer[16 * 1024];
        bool any = false;
        for (;;) {
            const ssize_t got = ::read(start_->fd, buffer, sizeof buffer);
            if (got > 0) {
                any = true;
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            break;  // EAGAIN: all read
        }
        if (any) changed_();
    }

    std::shared_ptr<WatchStart> start_;
    QSocketNotifier notifier_;
    std::function<void()> changed_;
};

}  // namespace

std::unique_ptr<FolderWatch> RealFileSystem::watchFolder(const FileName& path,
                                                         std::function<void()> changed) {
    const QByteArray native = posix::nativePath(path);
    if (native.isEmpty()) return nullptr;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<InotifyWatch>(std::make_shared<WatchStart>(fd, native),
                                          std::move(changed));
}

}  // namespace zubrik
