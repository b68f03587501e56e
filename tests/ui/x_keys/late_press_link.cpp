// SPDX-License-Identifier: MIT
#include "tests/ui/x_keys/late_press_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

namespace zubrik::test {

namespace {

constexpr std::uint8_t kKeyPress = 2;
constexpr std::uint8_t kKeyRelease = 3;
constexpr std::uint8_t kKeymapNotify = 11;  // the one event without a sequence number
constexpr std::uint8_t kReply = 1;
constexpr std::uint8_t kGenericEvent = 35;
constexpr std::size_t kUnit = 32;

// The name X clients try first on Linux: an abstract socket, so nothing is left in /tmp.
sockaddr_un abstractAddress(int display, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(display);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

int connectToServer(int display) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    socklen_t length = 0;
    sockaddr_un address = abstractAddress(display, length);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
    // A server that listens only on the file system.
    sockaddr_un path{};
    path.sun_family = AF_UNIX;
    std::snprintf(path.sun_path, sizeof path.sun_path, "/tmp/.X11-unix/X%d", display);
    if (connect(fd, reinterpret_cast<sockaddr*>(&path), sizeof path) == 0) return fd;
    close(fd);
    return -1;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// A lock left by a process that is gone (a test killed) is taken away, as X servers do.
void dropStaleLock(const std::string& lock) {
    FILE* file = std::fopen(lock.c_str(), "r");
    if (file == nullptr) return;
    int pid = 0;
    const bool read = std::fscanf(file, "%d", &pid) == 1;
    std::fclose(file);
    if (read && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) unlink(lock.c_str());
}

}  // namespace

struct LatePressLink::Connection {
    int client = -1;
    int server = -1;
    bool open = true;
    bool littleEndian = true;
    bool byteOrderKnown = false;
    bool setupDone = false;
    std::string fromServer;  // read, not yet looked at
    std::optional<std::string> held;
    std::uint32_t heldTime = 0;
    bool releaseSeen = false;
    std::uint32_t releaseTime = 0;
    std::uint8_t releaseKey = 0;
    std::uint16_t lastSequence = 0;  // of the last packet handed to the client

    std::uint16_t get16(const std::string& bytes, std::size_t at) const {
        const auto a = static_cast<std::uint8_t>(bytes[at]);
        const auto b = static_cast<std::uint8_t>(bytes[at + 1]);
        return littleEndian ? static_cast<std::uint16_t>(a | (b << 8))
                            : static_cast<std::uint16_t>((a << 8) | b);
    }
    std::uint32_t get32(const std::string& bytes, std::size_t at) const {
        const std::uint32_t low = get16(bytes, at + (littleEndian ? 0 : 2));
        const std::uint32_t high = get16(bytes, at + (littleEndian ? 2 : 0));
        return low | (high << 16);
    }
    void put16(std::string& bytes, std::size_t at, std::uint16_t value) const {
        const char low = static_cast<char>(value & 0xff);
        const char high = static_cast<char>(value >> 8);
        bytes[at] = littleEndian ? low : high;
        bytes[at + 1] = littleEndian ? high : low;
    }
    void toClient(const std::string& packet) {
        if (!writeAll(client, packet.data(), packet.size())) open = false;
    }
    ~Connection() {
        if (client >= 0) close(client);
        if (server >= 0) close(server);
    }
};

LatePressLink::LatePressLink(int serverDisplay) : serverDisplay_(serverDisplay) {
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        why_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // A free display: no server's lock, no socket of that number, and the abstract name ours.
    for (int display = serverDisplay + 1; display < serverDisplay + 200; ++display) {
        const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
        if (exists("/tmp/.X11-unix/X" + std::to_string(display))) continue;
        dropStaleLock(lock);
        const int lockFd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (lockFd < 0) continue;
        // The lock as X servers write it, so that one started on this number stays away.
        char pid[16];
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
        writeAll(lockFd, pid, static_cast<std::size_t>(length));
        close(lockFd);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t addressLength = 0;
        sockaddr_un address = abstractAddress(display, addressLength);
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), addressLength) == 0 &&
            listen(fd, 8) == 0) {
            listener_ = fd;
            display_ = display;
            lockFile_ = lock;
            break;
        }
        if (fd >= 0) close(fd);
        unlink(lock.c_str());
    }
    if (display_ < 0) {
        why_ = "no free display number for the link";
        return;
    }
    thread_ = std::thread([this] { run(); });
}

LatePressLink::~LatePressLink() {
    if (thread_.joinable()) {
        stopping_ = true;
        const char byte = 0;
        writeAll(wakeWrite_, &byte, 1);
        thread_.join();
    }
    connections_.clear();
    if (listener_ >= 0) close(listener_);
    if (!lockFile_.empty()) unlink(lockFile_.c_str());
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

void LatePressLink::releaseTaken(std::uint32_t time) {
    {
        const std::lock_guard<std::mutex> lock(taken_);
        takenTime_ = time;
        hasTaken_ = true;
    }
    const char byte = 1;
    writeAll(wakeWrite_, &byte, 1);
}

void LatePressLink::accept() {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    auto connection = std::make_unique<Connection>();
    connection->client = client;
    connection->server = connectToServer(serverDisplay_);
    if (connection->server < 0) return;  // the client sees its connection closed
    connections_.push_back(std::move(connection));
}

void LatePressLink::handOverHeld(Connection& connection, bool late) {
    if (!connection.held) return;
    // It now comes after packets that followed it: it takes their sequence number, so that
    // the client's count of its requests never goes back.
    connection.put16(*connection.held, 2, connection.lastSequence);
    connection.toClient(*connection.held);
    connection.held.reset();
    (late ? late_ : early_) += 1;
}

void LatePressLink::parse(Connection& connection) {
    std::string& bytes = connection.fromServer;
    std::size_t at = 0;
    if (!connection.setupDone) {
        if (bytes.size() < 8) return;
        const std::size_t length = 8 + 4 * std::size_t{connection.get16(bytes, 6)};
        if (bytes.size() < length) return;
        connection.toClient(bytes.substr(0, length));
        connection.setupDone = true;
        at = length;
    }
    while (bytes.size() - at >= kUnit) {
        const auto type = static_cast<std::uint8_t>(bytes[at] & 0x7f);
        std::size_t length = kUnit;
        if (type == kReply || type == kGenericEvent) {
            length += 4 * std::size_t{connection.get32(bytes, at + 4)};
        }
        if (bytes.size() - at < length) break;
        std::string packet = bytes.substr(at, length);
        at += length;

        if (type == kKeyPress || type == kKeyRelease) {
            // No key event overtakes the press held.
            handOverHeld(connection, false);
            const std::uint32_t time = connection.get32(packet, 4);
            const auto key = static_cast<std::uint8_t>(packet[1]);
            if (type == kKeyRelease) {
                connection.releaseSeen = true;
                connection.releaseTime = time;
                connection.releaseKey = key;
            } else if (connection.releaseSeen && time == connection.releaseTime &&
                       key == connection.releaseKey) {
                connection.releaseSeen = false;
                bool taken = false;
                {
                    const std::lock_guard<std::mutex> lock(taken_);
                    taken = hasTaken_ && takenTime_ == time;
                }
                if (!taken) {
                    connection.held = std::move(packet);
                    connection.heldTime = time;
                    continue;
                }
                ++late_;
            }
        }
        if (type != kKeymapNotify) connection.lastSequence = connection.get16(packet, 2);
        connection.toClient(packet);
    }
    bytes.erase(0, at);
}

void LatePressLink::run() {
    while (!stopping_) {
        std::vector<pollfd> watched{{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto& connection : connections_) {
            watched.push_back({connection->client, POLLIN, 0});
            watched.push_back({connection->server, POLLIN, 0});
        }
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[0].revents != 0) {
            char drained[64];
            while (read(wakeRead_, drained, sizeof drained) == sizeof drained) {
            }
            std::uint32_t time = 0;
            bool taken = false;
            {
                const std::lock_guard<std::mutex> lock(taken_);
                time = takenTime_;
                taken = hasTaken_;
            }
            for (const auto& connection : connections_) {
                if (taken && connection->held && connection->heldTime == time) {
                    handOverHeld(*connection, true);
                }
            }
        }
        if (watched[1].revents != 0) accept();
        for (std::size_t i = 0; i < connections_.size() && 2 + 2 * i + 1 < watched.size(); ++i) {
            Connection& connection = *connections_[i];
            char buffer[65536];
            if (watched[2 + 2 * i].revents != 0) {
                const ssize_t got = read(connection.client, buffer, sizeof buffer);
                if (got <= 0) {
                    connection.open = false;
                } else {
                    if (!connection.byteOrderKnown) {
                        connection.littleEndian = buffer[0] == 'l';
                        connection.byteOrderKnown = true;
                    }
                    if (!writeAll(connection.server, buffer, static_cast<std::size_t>(got))) {
                        connection.open = false;
                    }
                }
            }
            if (watched[2 + 2 * i + 1].revents != 0) {
                const ssize_t got = read(connection.server, buffer, sizeof buffer);
                if (got <= 0) {
                    connection.open = false;
                } else {
                    connection.fromServer.append(buffer, static_cast<std::size_t>(got));
                    parse(connection);
                }
            }
        }
        std::erase_if(connections_, [](const auto& connection) { return !connection->open; });
    }
}

}  // namespace zubrik::test
