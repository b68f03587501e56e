// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zubrik::test {

// A display of its own that passes everything between its clients and an X server, but hands a
// client each press that X repeats only once the client has taken in the release before it.
//
// X repeats a held key as a release and a press with one timestamp, written one after the other.
// On a busy machine the server can be held up between the two, so that the program takes the
// release in while the press is not there yet; here that happens every time, by the test's
// word rather than by the load of the machine. Replies and other events pass the held press, so
// nothing waits on it; it goes on as soon as the client says it has the release, or before the
// next key event, which must not overtake it. File descriptors sent with the bytes do not pass:
// its clients must do without shared memory.
class LatePressLink {
public:
    explicit LatePressLink(int serverDisplay);
    ~LatePressLink();
    LatePressLink(const LatePressLink&) = delete;
    LatePressLink& operator=(const LatePressLink&) = delete;

    bool isOpen() const { return display_ >= 0; }
    // The display the clients connect to.
    int display() const { return display_; }
    const std::string& why() const { return why_; }

    // The client has handled the key release of that time (the X server's clock).
    void releaseTaken(std::uint32_t time);
    // Repeated presses handed over after their release was taken, and ones that had to go
    // earlier because another key event came first.
    int latePresses() const { return late_.load(); }
    int earlyPresses() const { return early_.load(); }

private:
    struct Connection;

    void run();
    void accept();
    // Moves the server's bytes into the client's queue, holding a repeated press.
    void parse(Connection& connection);
    void handOverHeld(Connection& connection, bool late);

    int serverDisplay_;
    int display_ = -1;
    std::string lockFile_;
    std::string why_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::mutex taken_;  // guards takenTime_ and hasTaken_
    std::uint32_t takenTime_ = 0;
    bool hasTaken_ = false;
    std::atomic<int> late_{0};
    std::atomic<int> early_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace zubrik::test
