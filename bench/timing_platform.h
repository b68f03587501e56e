#pragma once

#include <array>
#include <mutex>

#include "platform/platform.h"

namespace zubrik::bench {

// The real platform with a stopwatch on every call, so that a click's time can be split
// into its parts. Messages are counted, not shown: a modal box would stop the run.
class TimingPlatform : public Platform {
public:
    enum Part { Transfer, Listing, Picture, Checks, kParts };

    explicit TimingPlatform(Platform& inner) : inner_(inner) {}

    std::array<double, kParts> spentMs() const;
    void resetSpent();
    int messages() const { return messages_; }
    bool ended() const { return ended_; }

    bool exists(const QString& path) override;
    ErrorNumber clearAttributes(const QString& path) override;
    ErrorNumber restoreAttributes(const QString& path) override;
    ErrorNumber copyFile(const QString& source, const QString& target, ReplaceMode mode) override;
    ErrorNumber moveFile(const QString& source, const QString& target, ReplaceMode mode) override;
    ErrorNumber deleteFile(const QString& path) override;
    bool isSameFile(const QString& first, const QString& second) override;
    FileIdentity identify(const QString& path) override;
    ErrorNumber deleteIfUnchanged(const QString& path, const FileIdentity& expected) override;
    TrashResult keepInTrash(const QString& path) override;
    ErrorNumber restoreFromTrash(const TrashedFile& trashed, const QString& path,
                                 ReplaceMode mode) override;
    ErrorNumber forgetTrashed(const TrashedFile& trashed) override;
    LoadedPicture loadPicture(const QString& path, const DecodeSizeFor& sizeFor) override;
    FileIdentity pictureIdentity(const QString& path) override;
    FolderListing listFolder(const QString& path) override;
    std::vector<Volume> mountedVolumes() override;
    void messageBox(QWidget* parent, const QString& text) override;
    void end() override;

private:
    template <typename Call>
    auto timed(Part part, Call&& call);

    Platform& inner_;
    // Decodes ahead run on worker threads and are timed too.
    mutable std::mutex mutex_;
    std::array<double, kParts> spent_{};
    int messages_ = 0;
    bool ended_ = false;
};

}  // namespace zubrik::bench
