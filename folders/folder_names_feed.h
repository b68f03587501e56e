// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSet>

#include "platform/file_name.h"
#include "platform/files/file_system.h"

namespace zubrik {

// Where the lines of a folder hand on every name their readings found, for whoever keeps the
// names taken in that folder (the slots' cues): a folder that is both listed and a slot's is
// then watched once and read once per change, by the lines. On the GUI thread.
class FolderNamesFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Asked by whoever keeps a folder's names: the lines of that folder hand them on.
    void want(const FileName& folder) { wanted_.insert(folder.cleaned()); }
    bool wants(const FileName& folder) const { return wanted_.contains(folder.cleaned()); }
    // The folder the lines follow now, empty for none; they watch it and read it again on
    // every change.
    FileName followed() const { return followed_; }
    bool follows(const FileName& folder) const {
        return !followed_.isEmpty() && folder.cleaned() == followed_;
    }

    // From the lines.
    void setFollowed(const FileName& folder);
    void tell(const FileName& folder, const FolderNames& names) { emit namesRead(folder, names); }

signals:
    // The lines follow another folder: before is no longer read by them.
    void followedChanged(const zubrik::FileName& before, const zubrik::FileName& now);
    void namesRead(const zubrik::FileName& folder, const zubrik::FolderNames& names);

private:
    QSet<FileName> wanted_;
    FileName followed_;
};

}  // namespace zubrik
