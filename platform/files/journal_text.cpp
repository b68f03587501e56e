// SPDX-License-Identifier: MIT
#include "platform/files/journal_text.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <cerrno>

#include <QList>

#include "platform/posix_support.h"

namespace zubrik::journal_text {

namespace {

constexpr char kFirstLine[] = "zubrik journal 2";

const char* kindWord(Pending kind) {
    switch (kind) {
        case Pending::Temporary:
            return "temporary";
        case Pending::Claim:
            return "claim";
        case Pending::TrashRecord:
            return "trash-record";
        case Pending::GroupCopy:
            return "group-copy";
        case Pending::GroupLink:
            return "group-link";
    }
    return "";
}

std::optional<Pending> kindOf(const QByteArray& word) {
    for (const Pending kind : {Pending::Temporary, Pending::Claim, Pending::TrashRecord,
                               Pending::GroupCopy, Pending::GroupLink}) {
        if (word == kindWord(kind)) return kind;
    }
    return std::nullopt;
}

// Digits only, as the journal writes them: no sign, no spaces, no leading zeros.
std::optional<std::uint64_t> unsignedNumber(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 20 || (text.size() > 1 && text.startsWith('0'))) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

std::optional<std::int64_t> signedNumber(const QByteArray& text) {
    const bool negative = text.startsWith('-');
    const std::optional<std::uint64_t> magnitude = unsignedNumber(negative ? text.mid(1) : text);
    if (!magnitude || *magnitude > std::uint64_t{INT64_MAX} || (negative && *magnitude == 0)) {
        return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(*magnitude);
    return negative ? -value : value;
}

// A name's bytes as one word: what is not a plain letter, digit or mark is percent-encoded.
QByteArray encodedName(const QByteArray& name) { return name.toPercentEncoding(); }

std::optional<QByteArray> decodedName(const QByteArray& word) {
    const QByteArray name = QByteArray::fromPercentEncoding(word);
    // Only the journal's own encoding of it comes back: no second spelling of one name.
    if (word.isEmpty() || encodedName(name) != word) return std::nullopt;
    return name;
}

QByteArray readBootId() {
    const posix::FileDescriptor fd(
        open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen()) return {};
    char text[64];
    const ssize_t got = read(fd.get(), text, sizeof text);
    if (got <= 0) return {};
    QByteArray id(text, static_cast<qsizetype>(got));
    id = id.trimmed();
    for (const char c : id) {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
        if (!allowed) return {};
    }
    return id;
}

}  // namespace

Made madeOf(const struct stat& info) {
    return Made{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                static_cast<std::int64_t>(info.st_size),
                static_cast<std::int64_t>(info.st_mtim.tv_sec),
                static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

Mount mountOf(int folder) {
    Mount mount;
    mount.boot = readBootId();
    struct statx info {};
    if (statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) == 0 &&
        (info.stx_mask & STATX_MNT_ID) != 0) {
        mount.id = info.stx_mnt_id;
    }
    return mount;
}

bool identityOutlivesMount(int folder) {
    struct statfs volume {};
    if (fstatfs(folder, &volume) != 0) return false;
    constexpr unsigned long kFat = 0x4d44;
    constexpr unsigned long kExfat = 0x2011bab0;
    constexpr unsigned long kFuse = 0x65735546;
    constexpr unsigned long kCifs = 0xff534d42;
    constexpr unsigned long kSmb2 = 0xfe534d42;
    constexpr unsigned long kNfs = 0x6969;
    switch (static_cast<unsigned long>(volume.f_type)) {
        case kFat:
        case kExfat:
        case kFuse:
        case kCifs:
        case kSmb2:
        case kNfs:
            return false;
        default:
            return true;
    }
}

QByteArray header(const struct stat& self, const Mount& mount, Pending kind,
                  const QByteArray& name) {
    return QByteArray(kFirstLine) + "\nself " +
           QByteArray::number(static_cast<qulonglong>(self.st_dev)) + ' ' +
           QByteArray::number(static_cast<qulonglong>(self.st_ino)) + "\nmount " +
           (mount.boot.isEmpty() ? QByteArray("unknown") : mount.boot) + ' ' +
           QByteArray::number(static_cast<qulonglong>(mount.id)) + '\n' + kindWord(kind) + ' ' +
           encodedName(name) + '\n';
}

QByteArray madeLine(const Made& made) {
    return "made " + QByteArray::number(static_cast<qulonglong>(made.device)) + ' ' +
           QByteArray::number(static_cast<qulonglong>(made.inode)) + ' ' +
           QByteArray::number(static_cast<qlonglong>(made.size)) + ' ' +
           QByteArray::number(static_cast<qlonglong>(made.modifiedSeconds)) + ' ' +
           QByteArray::number(static_cast<qlonglong>(made.modifiedNanoseconds)) + '\n';
}

QByteArray groupFileLines(const GroupFile& file) {
    return QByteArray(kindWord(file.kind)) + ' ' + encodedName(file.name) + '\n' +
           madeLine(file.made);
}

namespace {

bool isGroupKind(Pending kind) { return kind == Pending::GroupCopy || kind == Pending::GroupLink; }

std::optional<Made> madeOfLine(const QByteArray& line) {
    const QList<QByteArray> made = line.split(' ');
    if (made.size() != 6 || made[0] != "made") return std::nullopt;
    const auto madeDevice = unsignedNumber(made[1]);
    const auto madeInode = unsignedNumber(made[2]);
    const auto size = signedNumber(made[3]);
    const auto seconds = signedNumber(made[4]);
    const auto nanoseconds = signedNumber(made[5]);
    if (!madeDevice || !madeInode || !size || !seconds || !nanoseconds) return std::nullopt;
    return Made{*madeDevice, *madeInode, *size, *seconds, *nanoseconds};
}

}  // namespace

std::optional<Entry> parse(const QByteArray& text) {
    if (text.size() > kLongestJournal || !text.endsWith('\n')) return std::nullopt;
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    if (lines.size() < 4 || (lines.size() > 5 && lines.size() % 2 == 0)) return std::nullopt;
    if (lines[0] != kFirstLine) return std::nullopt;

    Entry entry;
    const QList<QByteArray> self = lines[1].split(' ');
    if (self.size() != 3 || self[0] != "self") return std::nullopt;
    const auto device = unsignedNumber(self[1]);
    const auto inode = unsignedNumber(self[2]);
    if (!device || !inode) return std::nullopt;
    entry.selfDevice = *device;
    entry.selfInode = *inode;

    const QList<QByteArray> mount = lines[2].split(' ');
    if (mount.size() != 3 || mount[0] != "mount" || mount[1].isEmpty()) return std::nullopt;
    const auto mountId = unsignedNumber(mount[2]);
    if (!mountId) return std::nullopt;
    entry.mount = Mount{mount[1] == "unknown" ? QByteArray() : mount[1], *mountId};

    const QList<QByteArray> named = lines[3].split(' ');
    if (named.size() != 2) return std::nullopt;
    const auto kind = kindOf(named[0]);
    const auto name = decodedName(named[1]);
    if (!kind || !name) return std::nullopt;
    entry.kind = *kind;
    entry.name = *name;

    if (lines.size() >= 5) {
        entry.made = madeOfLine(lines[4]);
        if (!entry.made) return std::nullopt;
    }
    // A group's further files, each with its identity; nothing else follows a thing.
    if (lines.size() > 5 && !isGroupKind(entry.kind)) return std::nullopt;
    for (qsizetype at = 5; at + 1 < lines.size(); at += 2) {
        const QList<QByteArray> further = lines[at].split(' ');
        if (further.size() != 2) return std::nullopt;
        const auto furtherKind = kindOf(further[0]);
        const auto furtherName = decodedName(further[1]);
        const auto furtherMade = madeOfLine(lines[at + 1]);
        if (!furtherKind || !isGroupKind(*furtherKind) || !furtherName || !furtherMade) {
            return std::nullopt;
        }
        entry.alsoPlaced.push_back(GroupFile{*furtherKind, *furtherName, *furtherMade});
    }
    return entry;
}

}  // namespace zubrik::journal_text
