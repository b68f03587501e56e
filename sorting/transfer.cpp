#include "sorting/transfer.h"

#include "sorting/destinations.h"
#include "sorting/paths.h"

namespace zubrik {

namespace {

// The first free numbered target after number; false when the numbers ran out.
bool numberTarget(FileSystem& files, const TransferRequest& request, const QString& folder,
                  QString& path, int& number) {
    const NumberedTarget target = numberedTarget(
        request.name.toStdString(), folder.toStdString(),
        [&files](const std::string& candidate) {
            return files.exists(QString::fromStdString(candidate));
        },
        request.numbering, number);
    if (target.exhausted) return false;
    path = QString::fromStdString(target.path);
    number = target.number;
    return true;
}

}  // namespace

TransferOutcome transferFile(FileSystem& files, const Destinations& destinations,
                             const TransferRequest& request) {
    TransferOutcome outcome;
    const QString folder = destinations.folder(request.slot);
    outcome.sourcePath = joinPath(request.sourceFolder, request.name);
    outcome.finalPath = joinPath(folder, request.name);
    const auto ranOut = [&outcome] {
        outcome.result = TransferResult::NumbersRanOut;
        return outcome;
    };

    if (!request.overwrite && files.exists(outcome.finalPath) &&
        !numberTarget(files, request, folder, outcome.finalPath, outcome.number)) {
        return ranOut();
    }
    if (files.isSameFile(outcome.sourcePath, outcome.finalPath)) {
        outcome.result = TransferResult::SameFile;
        return outcome;
    }
    const bool wasTaken = request.overwrite && files.identify(outcome.finalPath).exists;
    if (wasTaken) {
        const TrashResult kept = files.keepInTrash(outcome.finalPath);
        outcome.trashed = kept.trashed;
        outcome.trashError = kept.error;
    }

    const ErrorNumber cleared = files.clearAttributes(outcome.finalPath);
    outcome.attributesNotCleared =
        cleared != ErrorNumber::Success && cleared != ErrorNumber::FileNotFound;
    const ReplaceMode mode = request.overwrite ? ReplaceMode::Replace : ReplaceMode::NeverReplace;
    for (;;) {
        outcome.error = request.move ? files.moveFile(outcome.sourcePath, outcome.finalPath, mode)
                                     : files.copyFile(outcome.sourcePath, outcome.finalPath, mode);
        if (outcome.error != ErrorNumber::FileAlreadyExists || request.overwrite) break;
        if (!numberTarget(files, request, folder, outcome.finalPath, outcome.number)) {
            return ranOut();
        }
    }

    const bool arrived =
        outcome.error == ErrorNumber::Success || outcome.error == ErrorNumber::SourceNotDeleted;
    if (arrived) {
        outcome.created = files.identify(outcome.finalPath);
        outcome.replaced = wasTaken;
    } else if (outcome.trashed.isSet()) {
        // The old file is still in its place: the trash keeps no second one.
        files.forgetTrashed(outcome.trashed);
        outcome.trashed = {};
    }
    outcome.result =
        outcome.error == ErrorNumber::Success ? TransferResult::Done : TransferResult::Failed;
    return outcome;
}

}  // namespace zubrik
