// SPDX-License-Identifier: MIT
#include "tests/ui/x_keys/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace zubrik::test {

namespace {

constexpr int kStartLimitMs = 30000;

// Reads what the server writes on its -displayfd pipe: its display number and a new line.
int readDisplay(int fd, std::string& why) {
    std::string text;
    while (text.find('\n') == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, kStartLimitMs);
        if (polled == 0) {
            why = "Xvfb did not start within 30 s";
            return -1;
        }
        if (polled < 0) {
            if (errno == EINTR) continue;
            why = std::string("poll: ") + std::strerror(errno);
            return -1;
        }
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            why = "Xvfb stopped before it had a display";
            return -1;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return std::stoi(text);
}

}  // namespace

TestXServer::TestXServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        why_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    const std::string displayFd = std::to_string(pipeFds[1]);
    std::vector<std::string> args{"Xvfb",    "-displayfd", displayFd,      "-nolisten", "tcp",
                                  "-screen", "0",          "1280x1024x24", "-noreset"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Told whether the server could be started at all, through a pipe closed on exec.
    int execPipe[2];
    if (pipe2(execPipe, O_CLOEXEC) != 0) {
        why_ = std::string("pipe: ") + std::strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test, also when the test is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        // Its complaints about missing fonts and the like are not the test's.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execvp("Xvfb", argv.data());
        const int error = errno;
        (void)write(execPipe[1], &error, sizeof error);
        _exit(127);
    }
    close(pipeFds[1]);
    close(execPipe[1]);
    int execError = 0;
    const bool execFailed = pid_ > 0 && read(execPipe[0], &execError, sizeof execError) > 0;
    close(execPipe[0]);
    if (pid_ < 0 || execFailed) {
        const int error = pid_ < 0 ? errno : execError;
        why_ = error == ENOENT ? "Xvfb is not installed (scripts/install-deps.sh test installs it)"
                               : std::string("Xvfb: ") + std::strerror(error);
        close(pipeFds[0]);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return;
    }
    display_ = readDisplay(pipeFds[0], why_);
    close(pipeFds[0]);
}

TestXServer::~TestXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace zubrik::test
