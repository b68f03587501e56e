// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/file_name.h"
#include "platform/files/file_system.h"

namespace zubrik {

enum class Sameness { Unknown, Same, Different };

// Whether the file already under a picture's name in a slot holds the picture's very bytes, for
// the cue: compared on a worker (the sizes first, then the bytes), never on the GUI thread.
class SameContentCheck : public QObject {
    Q_OBJECT
public:
    explicit SameContentCheck(FileSystem& files, QObject* parent = nullptr);
    ~SameContentCheck() override;

    // What is known now; an unknown pair is compared on the worker and changed() follows.
    Sameness compare(const FileName& source, const FileName& target);
    // Files changed somewhere: everything is compared again when next asked.
    void forget();
    bool idle() const;

signals:
    void changed();

private:
    using Pair = std::pair<QByteArray, QByteArray>;
    // Called by name from the worker: its results wait in done_, under the lock.
    Q_INVOKABLE void takeResults();

    FileSystem& files_;
    QHash<Pair, Sameness> known_;
    QSet<Pair> asked_;
    int generation_ = 0;        // results of an older generation were compared before a change
    mutable std::mutex mutex_;  // guards done_ and todo_
    std::deque<std::pair<int, Pair>> todo_;  // what the worker compares next
    std::vector<std::pair<int, std::pair<Pair, Sameness>>> done_;
    QThreadPool pool_;
};

}  // namespace zubrik
