#pragma once

#include <QString>
#include <QTemporaryDir>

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
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    ~ImmutableFile();

    bool isSet() const { return set_; }

private:
    bool change(bool immutable);

    QString path_;
    bool set_ = false;
};

}  // namespace zubrik::test
