// SPDX-License-Identifier: MIT
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <random>

namespace zubrik::test {

// Builds and inspects the files a test works on, once for QString paths, which are encoded for the
// system, and once for FileName paths, whose bytes go to it directly. Helpers that write files,
// set times or make links check their result with GoogleTest; a failed ASSERT leaves only the
// helper, so the calling test runs on with the failure recorded. The readers give empty bytes for
// a file that cannot be opened, the same as for an empty file.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The bytes depend on the seed alone: the same seed and size repeat the same content, and a
// shorter size gives its beginning. Two files that must differ need different seeds.
QByteArray someBytes(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

struct stat statOf(const QString& path) {
    struct stat info {};
    // EXPECT, since ASSERT can only be used in a function returning void. After a failure the
    // caller gets a struct of zeros.
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

void setModificationTime(const QString& path, timespec when) {
    // The first entry is the access time and the second the modification time, so both are set.
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void makeFifo(const QString& path) {
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
}

void makeSymlink(const QString& target, const QString& link) {
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
}

QStringList leftoverTemporaries(const QString& folder) {
    // Names starting with a dot are listed only with Hidden, and System adds what is not a regular
    // file, such as a FIFO or a broken link.
    return QDir(folder).entryList({QStringLiteral(".zubrik-*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

void writeFile(const FileName& path, const QByteArray& content) {
    const int fd = open(path.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0) << path.toStdString();
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t step =
            write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        // write() may take only part of the content, so the loop goes on from there. An error or
        // no progress ends it, and the count is checked only after the descriptor is closed.
        if (step <= 0) break;
        written += step;
    }
    close(fd);
    ASSERT_EQ(written, content.size()) << path.toStdString();
}

QByteArray readFile(const FileName& path) {
    const int fd = open(path.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray content;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, got);
    close(fd);
    return content;
}

struct stat statOf(const FileName& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.data(), &info), 0) << path.toStdString();
    return info;
}

void setModificationTime(const FileName& path, timespec when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.data(), times, 0), 0) << path.toStdString();
}

void makeFifo(const FileName& path) {
    ASSERT_EQ(mkfifo(path.data(), 0644), 0) << path.toStdString();
}

void makeSymlink(const FileName& target, const FileName& link) {
    ASSERT_EQ(symlink(target.data(), link.data()), 0) << link.toStdString();
}

QList<FileName> leftoverTemporaries(const FileName& folder) {
    QList<FileName> found;
    DIR* dir = opendir(folder.data());
    if (dir == nullptr) return found;
    while (const dirent* entry = readdir(dir)) {
        const FileName name = FileName::fromBytes(QByteArray(entry->d_name));
        struct stat info {};
        // lstat looks at the entry itself, so a link counts even when its target is gone or is a
        // folder.
        if (name.bytes().startsWith(".zubrik-") && lstat(folder.joined(name).data(), &info) == 0 &&
            !S_ISDIR(info.st_mode)) {
            found.append(name);
        }
    }
    closedir(dir);
    return found;
}

bool exists(const FileName& path) {
    struct stat info {};
    return stat(path.data(), &info) == 0;
}

bool isFolder(const FileName& path) {
    struct stat info {};
    return stat(path.data(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isSymlink(const FileName& path) {
    struct stat info {};
    return lstat(path.data(), &info) == 0 && S_ISLNK(info.st_mode);
}

FileName linkTarget(const FileName& link) {
    char target[4096];
    const ssize_t size = readlink(link.data(), target, sizeof target);
    // readlink adds no terminating zero, so its result gives the length. A path that is not a link
    // gives an empty name.
    return size < 0 ? FileName() : FileName::fromBytes(QByteArray(target, size));
}

bool makeFolder(const FileName& path) { return mkdir(path.data(), 0777) == 0; }

FileName pathIn(const QTemporaryDir& folder, const QString& name) {
    const FileName root = FileName::fromText(folder.path());
    return name.isEmpty() ? root : root.joined(FileName::fromText(name));
}

}  // namespace zubrik::test
