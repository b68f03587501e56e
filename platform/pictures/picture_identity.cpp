// SPDX-License-Identifier: MIT
// Which file a picture's name stands for, for telling a decoded picture from a changed file.
#include <sys/stat.h>

#include "platform/pictures/real_picture_decoder.h"
#include "platform/posix_support.h"

namespace zubrik {

FileIdentity RealPictureDecoder::pictureIdentity(const FileName& path) {
    // stat, not lstat: the decoder reads what a link points to, and that is what may change.
    struct stat info {};
    if (path.isEmpty() || stat(posix::nativePath(path).constData(), &info) != 0) return {};
    return posix::identityOf(info);
}

}  // namespace zubrik
