// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/file_name.h"
#include "tests/support/real_platform.h"

namespace zubrik::test {

// The real platform, working in a fresh temporary folder of its own.
class PlatformTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString at(const QString& name) const { return folder.filePath(name); }
    // The same name as the bytes the system is given, and the folder itself.
    FileName path(const QString& name) const { return FileName::fromText(at(name)); }
    FileName root() const { return FileName::fromText(folder.path()); }

    QTemporaryDir folder;
    RealPlatform platform;
};

}  // namespace zubrik::test
