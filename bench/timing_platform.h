// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <mutex>

#include "tests/support/platform.h"

namespace zubrik::bench {

// The real platform with a stopwatch on every call, so that a click's time can be split
// into its parts. Messages are counted, not shown: a modal box would stop the run.
class TimingPlatform : public Platform {
public:
    enum Part { Transfer, Listing, Picture, Checks, kParts };

    explicit TimingPlatform(Platform& inner) : inner_(inner) {}

    std::array<double, kParts> spentMs() const;
    // The longest single call made on the GUI thread since the reset: what held the window.
    struct HeldBy {
        double ms = 0;
        Part part = Transfer;
    };
    HeldBy longestOnGuiThread() const;
    // Clears the times and the longest call.
    void resetSpent();
    int messages() const { return messages_; }
    bool ended() const { return ended_; }

    bool exists(const FileName& path) override;
    ErrorNumber clearAttributes(const FileName& path) override;
    ErrorNumber restoreAttributes(const FileName& path) override;
    ErrorNumber copyFile(const FileName& source, const FileName& target, ReplaceMode mode,
                         ContentHash* written = nullptr, CopyWatch* watch = nullptr) override;
    ErrorNumber moveFile(const FileName& source, const FileName& target, ReplaceMode mode,
                         ContentHash* written = nullptr, CopyWatch* watch = nullptr) override;
    ErrorNumber deleteFile(const FileName& path) override;
    ErrorNumber placeInGroup(const FileName& source, const FileName& target, ReplaceMode mode,
                             bool move, std::shared_ptr<GroupNote>& note, PlacedFile* placed,
                             CopyWatch* watch = nullptr) override;
    ErrorNumber groupStands(std::shared_ptr<GroupNote>& note,
                            const std::vector<PlacedFile>& placed) override;
    ErrorNumber finishMove(const PlacedFile& placed) override;
    ErrorNumber takeBack(const PlacedFile& placed) override;
    bool isSameFile(const FileName& first, const FileName& second) override;
    FileIdentity identify(const FileName& path) override;
    ErrorNumber deleteIfUnchanged(const FileName& path, const FileIdentity& expected,
                                  const ContentHash& content = {}) override;
    ContentHash contentHash(const FileName& path) override;
    FolderNames namesIn(const FileName& folder) override;
    TrashResult keepInTrash(const FileName& path) override;
    TrashCheck canKeepInTrash(const FileName& path) override;
    void removeLeftovers(const FileName& folder) override;
    ErrorNumber writeWholeFile(const FileName& path, const QByteArray& bytes) override;
    WholeFile readWholeFile(const FileName& path, qint64 limit) override;
    ErrorNumber makeFolder(const FileName& path) override;
    ErrorNumber restoreFromTrash(const TrashedFile& trashed, const FileName& path,
                                 ReplaceMode mode) override;
    ErrorNumber forgetTrashed(const TrashedFile& trashed) override;
    LoadedPicture loadPicture(const FileName& path, const DecodeSizeFor& sizeFor) override;
    LoadedPicture loadRegion(const FileName& path, QRect region, QSize size) override;
    Thumbnail loadThumbnail(const FileName& path, const DecodeSizeFor& sizeFor) override;
    FileIdentity pictureIdentity(const FileName& path) override;
    PictureFacts readFacts(const FileName& path) override;
    FolderListing listFolder(const FileName& path) override;
    FolderListing listFiles(const FileName& path, const FileNameFilter& wanted) override;
    FolderListing listFilesAndNames(const FileName& path, const FileNameFilter& wanted,
                                    std::vector<FileName>& names) override;
    std::unique_ptr<FolderWatch> watchFolder(const FileName& path,
                                             std::function<void()> changed) override;
    std::vector<Volume> mountedVolumes() override;
    void messageBox(QWidget* parent, const QString& text) override;
    void beep() override {}
    void end() override;

private:
    template <typename Call>
    auto timed(Part part, Call&& call);

    Platform& inner_;
    // Decodes ahead run on worker threads and are timed too.
    mutable std::mutex mutex_;
    std::array<double, kParts> spent_{};
    HeldBy longestOnGui_;
    int messages_ = 0;
    bool ended_ = false;
};

}  // namespace zubrik::bench
