/*
 * Forwards platform calls unchanged to three interfaces: file, folder and trash work goes to the
 * FileSystem, loading and identifying pictures to the PictureDecoder, message boxes and ending to
 * the UserInteraction. It adds no checks, locking or state of its own, and each result comes back
 * as the part gave it, so an error number means here what it means in that part.
 */
#pragma once

#include "platform/platform.h"

namespace zubrik {

// The list controls still take the whole platform; this one hands every call to the part the
// window was given for it, so that the window itself depends on the parts only. It goes once
// the lists take the file system alone.
class PlatformOfParts final : public Platform {
public:
    PlatformOfParts(FileSystem& files, PictureDecoder& pictures, UserInteraction& user)
        : files_(files), pictures_(pictures), user_(user) {}

    bool exists(const QString& path) override { return files_.exists(path); }
    ErrorNumber clearAttributes(const QString& path) override {
        return files_.clearAttributes(path);
    }
    ErrorNumber restoreAttributes(const QString& path) override {
        return files_.restoreAttributes(path);
    }
    ErrorNumber copyFile(const QString& source, const QString& target, ReplaceMode mode) override {
        return files_.copyFile(source, target, mode);
    }
    ErrorNumber moveFile(const QString& source, const QString& target, ReplaceMode mode) override {
        return files_.moveFile(source, target, mode);
    }
    ErrorNumber deleteFile(const QString& path) override { return files_.deleteFile(path); }
    bool isSameFile(const QString& first, const QString& second) override {
        return files_.isSameFile(first, second);
    }
    // Asks the file system, while pictureIdentity below asks the decoder; the two are kept apart
    // so that each part answers for its own reading of a file.
    FileIdentity identify(const QString& path) override { return files_.identify(path); }
    ErrorNumber deleteIfUnchanged(const QString& path, const FileIdentity& expected) override {
        return files_.deleteIfUnchanged(path, expected);
    }
    // The trash calls below take a TrashedFile and go to this same part, so a file is restored or
    // forgotten where it was kept.
    TrashResult keepInTrash(const QString& path) override { return files_.keepInTrash(path); }
    ErrorNumber restoreFromTrash(const TrashedFile& trashed, const QString& path,
                                 ReplaceMode mode) override {
        return files_.restoreFromTrash(trashed, path, mode);
    }
    ErrorNumber forgetTrashed(const TrashedFile& trashed) override {
        return files_.forgetTrashed(trashed);
    }
    FolderListing listFolder(const QString& path) override { return files_.listFolder(path); }
    std::vector<Volume> mountedVolumes() override { return files_.mountedVolumes(); }

    // sizeFor is passed on uncalled: the decoder works out the decode size through it.
    LoadedPicture loadPicture(const QString& path, const DecodeSizeFor& sizeFor) override {
        return pictures_.loadPicture(path, sizeFor);
    }
    FileIdentity pictureIdentity(const QString& path) override {
        return pictures_.pictureIdentity(path);
    }

    void messageBox(QWidget* parent, const QString& text) override {
        user_.messageBox(parent, text);
    }
    void end() override { user_.end(); }

private:
    // Borrowed, not owned: all three parts must outlive this object.
    FileSystem& files_;
    PictureDecoder& pictures_;
    UserInteraction& user_;
};

}  // namespace zubrik
