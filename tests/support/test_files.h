// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <ctime>

#include "platform/file_name.h"

namespace zubrik::test {

void writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);
// Distinct bytes that no two calls share, so that a copy of the wrong file shows.
QByteArray someBytes(qsizetype size, unsigned seed);

struct stat statOf(const QString& path);
void setModificationTime(const QString& path, timespec when);
void makeFifo(const QString& path);
void makeSymlink(const QString& target, const QString& link);

// The copy's temporary files are hidden; a failed copy must not leave one.
QStringList leftoverTemporaries(const QString& folder);

// The same for paths held as their bytes, handed to the system exactly as they are.
void writeFile(const FileName& path, const QByteArray& content);
QByteArray readFile(const FileName& path);
struct stat statOf(const FileName& path);
void setModificationTime(const FileName& path, timespec when);
void makeFifo(const FileName& path);
void makeSymlink(const FileName& target, const FileName& link);
QList<FileName> leftoverTemporaries(const FileName& folder);

// As QFileInfo sees a path: exists() and isFolder() follow links, isSymlink() does not.
bool exists(const FileName& path);
bool isFolder(const FileName& path);
bool isSymlink(const FileName& path);
// What a link says, as it says it.
FileName linkTarget(const FileName& link);
// One new folder; false when it cannot be made.
bool makeFolder(const FileName& path);

// A name or relative path in a test's temporary folder; the folder itself for an empty name.
FileName pathIn(const QTemporaryDir& folder, const QString& name = {});
// A name the test writes as text, in a folder.
inline FileName pathIn(const FileName& folder, const QString& name) {
    return folder.joined(FileName::fromText(name));
}

}  // namespace zubrik::test
