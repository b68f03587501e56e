// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTemporaryDir>

#include "platform/file_name.h"

namespace zubrik::test {

// A tmpfs of the given size mounted in a temporary folder: a real full disk, and a volume
// other than the one the temporary folder is on. Needs root; isMounted() says whether it is.
class SmallVolume {
public:
    explicit SmallVolume(const char* options = "size=64k");
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;
    ~SmallVolume();

    bool isMounted() const { return mounted_; }
    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }
    // The mount point and a name on the volume, as the bytes the system is given.
    FileName root() const { return FileName::fromText(path()); }
    FileName file(const QString& name) const { return FileName::fromText(filePath(name)); }
    // Remounts read-only; false when that is refused.
    bool makeReadOnly();

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
};

// Sets the immutable flag, which even root cannot get past, and clears it again.
class ImmutableFile {
public:
    explicit ImmutableFile(const QString& path);
    explicit ImmutableFile(const FileName& path);
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    ~ImmutableFile();

    bool isSet() const { return set_; }

private:
    bool change(bool immutable);

    FileName path_;
    bool set_ = false;
};

}  // namespace zubrik::test
