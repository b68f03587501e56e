#pragma once

#include <QStringList>

#include <functional>
#include <map>

#include "platform/real_platform.h"

namespace zubrik {

enum class Operation {
    Exists,
    ClearAttributes,
    CopyFile,
    MoveFile,
    DeleteFile,
    LoadPicture,
    ListFolder,
    SourceOpened,  // a copy has opened its source and reads it next
};

// The real platform, except that message boxes and the end are recorded instead of shown or
// carried out, a chosen operation can be made to fail with a chosen number, and a hook can
// act just before an operation runs (to stage a race). The mounted volumes are the root and
// extraVolumes, whatever the machine has mounted.
class RecordingPlatform : public RealPlatform {
public:
    QStringList messages;
    int endCalls = 0;
    std::vector<Volume> extraVolumes;
    std::function<void(Operation, const QString& path)> beforeOperation;

    // Every later call of the operation fails with the error, without touching anything.
    void failWith(Operation operation, ErrorNumber error) { failures_[operation] = error; }
    void clearFailures() { failures_.clear(); }
    int calls(Operation operation) const;

    bool exists(const QString& path) override;
    ErrorNumber clearAttributes(const QString& path) override;
    ErrorNumber copyFile(const QString& source, const QString& target, ReplaceMode mode) override;
    ErrorNumber moveFile(const QString& source, const QString& target, ReplaceMode mode) override;
    ErrorNumber deleteFile(const QString& path) override;
    LoadedPicture loadPicture(const QString& path, const DecodeSizeFor& sizeFor) override;
    FolderListing listFolder(const QString& path) override;
    std::vector<Volume> mountedVolumes() override;
    void messageBox(QWidget* parent, const QString& text) override;
    void end() override;

protected:
    void sourceOpened(const QString& source) override;

private:
    // Counts the call, runs the hook, and gives the staged failure if there is one.
    const ErrorNumber* enter(Operation operation, const QString& path);

    std::map<Operation, ErrorNumber> failures_;
    std::map<Operation, int> calls_;
};

}  // namespace zubrik
