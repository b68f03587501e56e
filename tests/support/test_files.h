#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <ctime>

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

}  // namespace zubrik::test
