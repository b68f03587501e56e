#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/real_platform.h"

namespace zubrik::test {

// The real platform, working in a fresh temporary folder of its own.
class PlatformTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString at(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    RealPlatform platform;
};

}  // namespace zubrik::test
