// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <string>

namespace zubrik::test {

// An Xvfb of the test's own on the first free display (it picks the number itself), stopped when
// this goes. If it cannot be started, why() says so.
class TestXServer {
public:
    TestXServer();
    ~TestXServer();
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    bool isRunning() const { return display_ >= 0; }
    int display() const { return display_; }
    const std::string& why() const { return why_; }

private:
    pid_t pid_ = -1;
    int display_ = -1;
    std::string why_;
};

}  // namespace zubrik::test
