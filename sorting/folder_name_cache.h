// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <map>
#include <memory>

#include "folders/folder_names_feed.h"
#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "work/work_queue.h"

namespace zubrik {

// The names taken in the slots' folders, read once per change of the folder rather than
// looked up one by one for every number on every preview, and the names queued transfers are
// about to take. Only a cue asks here: the transfer itself still never replaces what it finds.
// On the GUI thread; the folders are read on a worker, which first clears what a killed run
// left in a folder and sets its watch (each a wait on a slow volume). A folder whose lines
// the feed's list follows is neither watched nor read again on a change here: the names come
// from the list's own readings.
class FolderNameCache : public QObject {
    Q_OBJECT
public:
    explicit FolderNameCache(FileSystem& files, FolderNamesFeed* feed = nullptr,
                             QObject* parent = nullptr);

    // Reads the folder's names unless they are known, and follows its changes from then on.
    void follow(const FileName& folder);
    // The folder's names have been read: its cue can be shown. A folder that could not be
    // read is not known until a later reading succeeds; nothing is looked up one by one here,
    // as on a failing card or a share that does not answer each look would hold the window.
    bool known(const FileName& folder) const;
    // Something stands at the path, or a queued transfer is to put a file there. A name that
    // differs from one listed in letter case only is taken where the folder's volume ignores
    // case (a memory card), which the worker finds out as it reads the names.
    bool taken(const FileName& path) const;

    void reserve(const FileName& path);
    void release(const FileName& path);
    // A transfer of ours put a file there.
    void added(const FileName& path);
    // Reads the folder again (an undo took a file away).
    void reread(const FileName& folder);
    // Changes whenever the folder's names are read again or a transfer of ours adds one: what
    // was learned of a file there before may be of a file replaced since.
    int generation(const FileName& folder) const;
    // No folder is being read, and no change waits to be read.
    bool idle() const;

signals:
    // The names of a followed folder became known or changed.
    void changed();
    void becameIdle();

private:
    struct Folder {
        bool known = false;
        bool readable = false;
        bool ignoresCase = false;  // its volume takes "A.JPG" for "a.jpg"
        bool reading = false;
        bool readAgain = false;  // changed while it was being read
        int generation = 0;
        QSet<QByteArray> names;
        QSet<QString> folded;  // the names with their case folded
    };

    void read(const QByteArray& key);
    void watch(const QByteArray& key);
    struct Read {
        QByteArray key;
        FolderNames listing;
        bool ignoresCase = false;
        bool own = true;  // read here, not handed on by the list
    };
    void apply(const Read& done);
    // Names the list read in a folder of ours.
    void take(const FileName& folder, const FolderNames& names);
    // The list follows another folder: the one it leaves is ours to watch again.
    void listMoved(const FileName& before, const FileName& now);
    void readChangedFolders();

    FileSystem& files_;
    FolderNamesFeed* feed_ = nullptr;
    QHash<QByteArray, Folder> folders_;  // by the folder's cleaned path
    QHash<QByteArray, int> reserved_;    // cleaned paths, with how many transfers wait for them
    QSet<QByteArray> changedFolders_;
    // None for a folder that cannot be watched: it is read again after our own transfers only.
    std::map<QByteArray, std::unique_ptr<FolderWatch>> watches_;
    QTimer settle_;  // a burst of changes is read once
    // The folders are read in the order asked. Last: its jobs end before the rest goes.
    WorkQueue work_{Waiting::InOrder};
};

}  // namespace zubrik
