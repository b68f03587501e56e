// Temporary first version; the safe file operations replace it.
#include "platform/real_platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QStorageInfo>

#include <cstdio>
#include <cstdlib>

namespace zubrik {

// Carries out file operations, decoding, listing, dialogs and process end through Qt. Qt's plain
// true or false becomes one fixed error number per operation, so the underlying cause is not
// passed on. A link also counts as existing here, because QFileInfo::exists follows links and says
// no for a dangling one.
bool RealPlatform::exists(const QString& path) {
    QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

ErrorNumber RealPlatform::clearAttributes(const QString& path) {
    if (!exists(path)) return ErrorNumber::FileNotFound;
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    return ErrorNumber::Success;
}

ErrorNumber RealPlatform::copyFile(const QString& source, const QString& target, ReplaceMode mode) {
    // QFile::copy never overwrites, so Replace has to free the name first; in another mode a taken
    // name ends as PathFileAccess.
    if (mode == ReplaceMode::Replace) QFile::remove(target);
    return QFile::copy(source, target) ? ErrorNumber::Success : ErrorNumber::PathFileAccess;
}

ErrorNumber RealPlatform::moveFile(const QString& source, const QString& target, ReplaceMode mode) {
    if (mode == ReplaceMode::Replace) QFile::remove(target);
    // Where a plain rename is impossible, such as across file systems, Qt copies the file and
    // removes the source.
    return QFile::rename(source, target) ? ErrorNumber::Success : ErrorNumber::PathFileAccess;
}

ErrorNumber RealPlatform::deleteFile(const QString& path) {
    return QFile::remove(path) ? ErrorNumber::Success : ErrorNumber::FileNotFound;
}

bool RealPlatform::isSameFile(const QString& first, const QString& second) {
    return QFileInfo(first).canonicalFilePath() == QFileInfo(second).canonicalFilePath();
}

LoadedPicture RealPlatform::loadPicture(const QString& path, const DecodeSizeFor& sizeFor) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // The scaled size must be set before read(). If the size is not known in advance, sizeFor is
    // not called and the picture is decoded unscaled.
    if (natural.isValid()) reader.setScaledSize(sizeFor(natural));
    QImage image = reader.read();
    if (image.isNull()) return LoadedPicture{ErrorNumber::PathFileAccess, {}, {}};
    return LoadedPicture{ErrorNumber::Success, natural, image};
}

FolderListing RealPlatform::listFolder(const QString& path) {
    QDir dir(path);
    if (!dir.exists()) return FolderListing{ErrorNumber::PathNotFound, {}, {}};
    // Hidden entries are left out, since QDir::Hidden is not requested.
    return FolderListing{ErrorNumber::Success, dir.entryList(QDir::Files),
                         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)};
}

std::vector<Volume> RealPlatform::mountedVolumes() {
    std::vector<Volume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        volumes.push_back(Volume{storage.rootPath(), storage.name()});
    }
    return volumes;
}

void RealPlatform::messageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Zubrik"), text, QMessageBox::Ok, parent);
    box.exec();
}

void RealPlatform::end() {
    // _Exit does not promise to flush stdio buffers, so this comes first.
    std::fflush(nullptr);
    std::_Exit(0);
}

// The limit is in megabytes and holds for the whole process.
void setPictureAllocationLimit() { QImageReader::setAllocationLimit(512); }

}  // namespace zubrik
