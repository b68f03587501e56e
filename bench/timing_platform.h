#pragma once

#include <array>

#include "platform/platform.h"

namespace zubrik::bench {

// The real platform with a stopwatch on every call, so that a click's time can be split
// into its parts. Messages are counted, not shown: a modal box would stop the run.
class TimingPlatform : public Platform {
public:
    enum Part { Transfer, Listing, Picture, Checks, kParts };

    explicit TimingPlatform(Platform& inner) : inner_(inner) {}

    const std::array<double, kParts>& spentMs() const { return spent_; }
    void resetSpent() { spent_ = {}; }
    int messages() const { return messages_; }
    bool ended() const { return ended_; }

    bool exists(const QString& path) override;
    ErrorNumber clearAttributes(const QString& path) override;
    ErrorNumber restoreAttributes(const QString& path) override;
    ErrorNumber copyFile(const QString& source, const QString& target, ReplaceMode mode) override;
    ErrorNumber moveFile(const QString& source, const QString& target, ReplaceMode mode) override;
    ErrorNumber deleteFile(const QString& path) override;
    bool isSameFile(const QString& first, const QString& second) override;
    LoadedPicture loadPicture(const QString& path, const DecodeSizeFor& sizeFor) override;
    FolderListing listFolder(const QString& path) override;
    std::vector<Volume> mountedVolumes() override;
    void messageBox(QWidget* parent, const QString& text) override;
    void end() override;

private:
    template <typename Call>
    auto timed(Part part, Call&& call);

    Platform& inner_;
    std::array<double, kParts> spent_{};
    int messages_ = 0;
    bool ended_ = false;
};

}  // namespace zubrik::bench
