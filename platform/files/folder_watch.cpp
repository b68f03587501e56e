// SPDX-License-Identifier: MIT
// Watching a folder through inotify: the names that come, go or are renamed there, and files
// written there, told on the thread that set the watch once its event loop reads them.
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/files/real_file_system.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

class InotifyWatch : public FolderWatch {
public:
    InotifyWatch(int fd, std::function<void()> changed)
        : fd_(fd), notifier_(fd_.get(), QSocketNotifier::Read), changed_(std::move(changed)) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { read(); });
    }

private:
    void read() {
        // The events themselves matter not: whoever is told reads the folder again.
        alignas(inotify_event) char buffer[16 * 1024];
        bool any = false;
        for (;;) {
            const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
            if (got > 0) {
                any = true;
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            break;  // EAGAIN: all read
        }
        if (any) changed_();
    }

    posix::FileDescriptor fd_;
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
    // A file written in place counts when it is closed, not on every write of a copy.
    constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                      IN_ONLYDIR;
    if (inotify_add_watch(fd, native.constData(), kEvents) < 0) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<InotifyWatch>(fd, std::move(changed));
}

}  // namespace zubrik
