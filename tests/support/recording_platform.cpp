#include "tests/support/recording_platform.h"

namespace zubrik {

int RecordingPlatform::calls(Operation operation) const {
    const auto found = calls_.find(operation);
    return found == calls_.end() ? 0 : found->second;
}

const ErrorNumber* RecordingPlatform::enter(Operation operation, const QString& path) {
    ++calls_[operation];
    if (beforeOperation) {
        beforeOperation(operation, path);
    }
    const auto found = failures_.find(operation);
    return found == failures_.end() ? nullptr : &found->second;
}

bool RecordingPlatform::exists(const QString& path) {
    enter(Operation::Exists, path);
    return RealPlatform::exists(path);
}

ErrorNumber RecordingPlatform::clearAttributes(const QString& path) {
    if (const ErrorNumber* failure = enter(Operation::ClearAttributes, path)) {
        return *failure;
    }
    return RealPlatform::clearAttributes(path);
}

ErrorNumber RecordingPlatform::copyFile(const QString& source, const QString& target,
                                        ReplaceMode mode) {
    if (const ErrorNumber* failure = enter(Operation::CopyFile, target)) {
        return *failure;
    }
    return RealPlatform::copyFile(source, target, mode);
}

ErrorNumber RecordingPlatform::moveFile(const QString& source, const QString& target,
                                        ReplaceMode mode) {
    if (const ErrorNumber* failure = enter(Operation::MoveFile, target)) {
        return *failure;
    }
    return RealPlatform::moveFile(source, target, mode);
}

ErrorNumber RecordingPlatform::deleteFile(const QString& path) {
    if (const ErrorNumber* failure = enter(Operation::DeleteFile, path)) {
        return *failure;
    }
    return RealPlatform::deleteFile(path);
}

LoadedPicture RecordingPlatform::loadPicture(const QString& path, const DecodeSizeFor& sizeFor) {
    if (const ErrorNumber* failure = enter(Operation::LoadPicture, path)) {
        return LoadedPicture{*failure, {}, {}};
    }
    return RealPlatform::loadPicture(path, sizeFor);
}

FolderListing RecordingPlatform::listFolder(const QString& path) {
    if (const ErrorNumber* failure = enter(Operation::ListFolder, path)) {
        return FolderListing{*failure, {}, {}};
    }
    return RealPlatform::listFolder(path);
}

std::vector<Volume> RecordingPlatform::mountedVolumes() {
    // Never the machine's own mount table: tests running beside this one mount and unmount
    // volumes of their own all the time.
    std::vector<Volume> volumes{Volume{QStringLiteral("/"), QString()}};
    volumes.insert(volumes.end(), extraVolumes.begin(), extraVolumes.end());
    return volumes;
}

void RecordingPlatform::messageBox(QWidget*, const QString& text) { messages.append(text); }

void RecordingPlatform::end() { ++endCalls; }

void RecordingPlatform::sourceOpened(const QString& source) {
    enter(Operation::SourceOpened, source);
}

}  // namespace zubrik
