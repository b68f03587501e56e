// SPDX-License-Identifier: MIT
// zubrik-fault-fs: a passthrough of a backing folder that fails on purpose, the way memory
// cards, cameras and FUSE drivers have been seen to fail. One mount serves one test case.
//
//   zubrik-fault-fs [fault options] BACKING MOUNTPOINT [fuse options, e.g. -f]
//
//   --files=PATTERN        the data faults below hit only names matching PATTERN (fnmatch(3),
//                          against the name the file was opened by; default: every file)
//   --arm-file=NAME        the data faults hit only while BACKING/NAME exists (that name is
//                          hidden in the mount), so that a test can prepare and preview first
//   --end-at=N             reads stop at byte N, while stat still tells the full size
//   --read-error-at=N      reading byte N fails with EIO (the bytes before it are delivered)
//   --write-error-at=N     writing byte N fails with EIO (the bytes before it are written)
//   --full-at=N            writing byte N fails with ENOSPC
//   --fsync-error          fsync fails with EIO
//   --grow=N               each read appends to the backing file until N bytes were added, like
//                          a camera still writing the file
//   --stat-error=PATTERN   the status of a path matching PATTERN (fnmatch(3) against the whole
//                          path in the mount, e.g. "*/files/a.jpg") cannot be read: EIO, armed
//                          or not, as a card's damaged folder entry gives
//   --no-rename-noreplace  renameat2 with RENAME_NOREPLACE fails with EINVAL
//   --no-link              link fails with EPERM
//   --log=PATH             each operation that changes the volume while armed (create, write,
//                          fsync, rename, link, unlink, utimens ...) is appended to PATH as a
//                          line "N kind /path", so that a test can count a transfer's steps
//   --block-at=N           the N-th such operation waits instead: "N\n" is written to the FIFO
//                          FIFOS/blocked, then the operation waits for a byte (or the end) on
//                          the FIFO FIFOS/resume and fails with EIO, never done, as if the
//                          program had been killed just before it
//   --block-fifos=FIFOS    the folder of those two FIFOs
//   --latency-ms=N         every operation takes N milliseconds more, like a slow card or a
//                          network share; not a fault: it holds armed or not
//   --throughput=MBPS      reads and writes move at most MBPS megabytes (10^6 bytes) a second
//   --rewrite-behind-cache once one open has been served every byte of a file, the second half
//                          of its backing file is rewritten in place, its size and times kept, as
//                          another program writing to a card behind the driver's back; the mount
//                          then lets the kernel keep a file's cached pages from one open to the
//                          next (no direct I/O, kernel_cache), so only a read past the cache
//                          sees the new bytes
//   --page-cache           reads go through the kernel's page cache (no direct I/O), as on the
//                          FUSE card drivers, so that a file can be memory-mapped; each open
//                          still reads anew from this process
//
// The two refusals are what the FUSE FAT and exFAT drivers do; they apply to every name.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr off_t kNever = std::numeric_limits<off_t>::max();
constexpr size_t kGrowthPerRead = size_t{64} * 1024;

struct Faults {
    std::string backing;
    std::string files = "*";
    std::string armFile;
    off_t endAt = kNever;
    off_t readErrorAt = kNever;
    off_t writeErrorAt = kNever;
    off_t fullAt = kNever;
    bool fsyncError = false;
    off_t grow = 0;
    bool noRenameNoReplace = false;
    bool noLink = false;
    std::string log;
    off_t blockAt = 0;
    std::string blockFifos;
    std::string statError;
    off_t latencyMs = 0;
    off_t throughputMBps = 0;  // 0: as fast as the backing folder
    bool rewriteBehindCache = false;
    bool pageCache = false;
};

// The mount runs single-threaded (-s), so this state needs no lock.
Faults faults;
std::map<uint64_t, bool> openFiles;  // descriptor -> whether its name matches --files
off_t grown = 0;
off_t changes = 0;                 // the operations that changed the volume while armed
std::map<uint64_t, off_t> served;  // descriptor -> bytes read through it, for the rewrite
std::set<std::string> rewritten;   // the files rewritten behind the cache, once each

std::string backingPath(const char* path) { return faults.backing + path; }

std::string_view nameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool isArmFile(const char* path) {
    return !faults.armFile.empty() && path[0] == '/' && faults.armFile == path + 1;
}

bool armed() {
    if (faults.armFile.empty()) return true;
    return access(backingPath(("/" + faults.armFile).c_str()).c_str(), F_OK) == 0;
}

// Whether the data faults hit this open file now.
bool hit(const fuse_file_info* fi) {
    const auto found = openFiles.find(fi->fh);
    return found != openFiles.end() && found->second && armed();
}

int failure() { return -errno; }

// The time a slow volume takes for one operation moving this many bytes. The mount answers
// one request at a time, so the waits add up as they do on a card.
void slowDown(size_t bytes = 0) {
    long long microseconds = static_cast<long long>(faults.latencyMs) * 1000;
    if (faults.throughputMBps > 0) {
        // One megabyte a second is one byte a microsecond.
        microseconds +=
            static_cast<long long>(bytes) / static_cast<long long>(faults.throughputMBps);
    }
    if (microseconds <= 0) return;
    timespec wait{static_cast<time_t>(microseconds / 1000000),
                  static_cast<long>(microseconds % 1000000) * 1000};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// Tells the test that the operation is held, then waits until the test lets it go.
void waitForResume() {
    const std::string told = faults.blockFifos + "/blocked";
    const std::string resume = faults.blockFifos + "/resume";
    const int tell = open(told.c_str(), O_WRONLY | O_CLOEXEC);
    if (tell >= 0) {
        const std::string line = std::to_string(changes) + "\n";
        if (write(tell, line.data(), line.size()) < 0) std::perror(told.c_str());
        close(tell);
    }
    const int wait = open(resume.c_str(), O_RDONLY | O_CLOEXEC);
    if (wait >= 0) {
        char byte = 0;
        while (read(wait, &byte, 1) < 0 && errno == EINTR) {
        }
        close(wait);
    }
}

// Counts an operation that changes the volume, and logs it; true when it is the one to block,
// which then fails undone.
bool blocked(const char* kind, const char* path) {
    if (!armed()) return false;
    ++changes;
    if (!faults.log.empty()) {
        if (FILE* log = std::fopen(faults.log.c_str(), "ae")) {
            std::fprintf(log, "%lld %s %s\n", static_cast<long long>(changes), kind, path);
            std::fclose(log);
        }
    }
    if (changes != faults.blockAt) return false;
    waitForResume();
    return true;
}

void* initMount(fuse_conn_info*, fuse_config* cfg) {
    cfg->use_ino = 1;
    // Every stat and read reaches this process: a size that changes, a read that ends early.
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->direct_io = faults.rewriteBehindCache || faults.pageCache ? 0 : 1;
    cfg->kernel_cache = faults.rewriteBehindCache ? 1 : 0;
    // Open files are removed at once, not renamed to .fuse_hidden names a test would see.
    cfg->hard_remove = 1;
    return nullptr;
}

int getAttributes(const char* path, struct stat* st, fuse_file_info* fi) {
    slowDown();
    if (isArmFile(path)) return -ENOENT;
    if (!faults.statError.empty() && fnmatch(faults.statError.c_str(), path, 0) == 0) return -EIO;
    const int result =
        fi ? fstat(static_cast<int>(fi->fh), st) : lstat(backingPath(path).c_str(), st);
    return result == 0 ? 0 : failure();
}

int readLink(const char* path, char* buffer, size_t size) {
    slowDown();
    const ssize_t length = readlink(backingPath(path).c_str(), buffer, size - 1);
    if (length < 0) return failure();
    buffer[length] = '\0';
    return 0;
}

int makeNode(const char* path, mode_t mode, dev_t device) {
    slowDown();
    if (blocked("mknod", path)) return -EIO;
    return mknod(backingPath(path).c_str(), mode, device) == 0 ? 0 : failure();
}

int makeFolder(const char* path, mode_t mode) {
    slowDown();
    if (blocked("mkdir", path)) return -EIO;
    return mkdir(backingPath(path).c_str(), mode) == 0 ? 0 : failure();
}

int removeFile(const char* path) {
    slowDown();
    if (isArmFile(path)) return -ENOENT;
    if (blocked("unlink", path)) return -EIO;
    return unlink(backingPath(path).c_str()) == 0 ? 0 : failure();
}

int removeFolder(const char* path) {
    slowDown();
    if (blocked("rmdir", path)) return -EIO;
    return rmdir(backingPath(path).c_str()) == 0 ? 0 : failure();
}

int makeSymlink(const char* target, const char* path) {
    slowDown();
    if (blocked("symlink", path)) return -EIO;
    return symlink(target, backingPath(path).c_str()) == 0 ? 0 : failure();
}

int renameEntry(const char* from, const char* to, unsigned int flags) {
    slowDown();
    if (blocked("rename", to)) return -EIO;
    if (faults.noRenameNoReplace && (flags & RENAME_NOREPLACE)) return -EINVAL;
    return renameat2(AT_FDCWD, backingPath(from).c_str(), AT_FDCWD, backingPath(to).c_str(),
                     flags) == 0
               ? 0
               : failure();
}

int makeLink(const char* from, const char* to) {
    slowDown();
    if (blocked("link", to)) return -EIO;
    if (faults.noLink) return -EPERM;
    return link(backingPath(from).c_str(), backingPath(to).c_str()) == 0 ? 0 : failure();
}

int changeMode(const char* path, mode_t mode, fuse_file_info* fi) {
    slowDown();
    if (blocked("chmod", path)) return -EIO;
    const int result =
        fi ? fchmod(static_cast<int>(fi->fh), mode) : chmod(backingPath(path).c_str(), mode);
    return result == 0 ? 0 : failure();
}

int changeOwner(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
    slowDown();
    if (blocked("chown", path)) return -EIO;
    const int result = fi ? fchown(static_cast<int>(fi->fh), uid, gid)
                          : lchown(backingPath(path).c_str(), uid, gid);
    return result == 0 ? 0 : failure();
}

int truncateFile(const char* path, off_t size, fuse_file_info* fi) {
    slowDown();
    if (blocked("truncate", path)) return -EIO;
    const int result =
        fi ? ftruncate(static_cast<int>(fi->fh), size) : truncate(backingPath(path).c_str(), size);
    return result == 0 ? 0 : failure();
}

int setTimes(const char* path, const timespec times[2], fuse_file_info* fi) {
    slowDown();
    if (blocked("utimens", path)) return -EIO;
    const int result =
        fi ? futimens(static_cast<int>(fi->fh), times)
           : utimensat(AT_FDCWD, backingPath(path).c_str(), times, AT_SYMLINK_NOFOLLOW);
    return result == 0 ? 0 : failure();
}

void remember(const char* path, fuse_file_info* fi, int fd) {
    fi->fh = static_cast<uint64_t>(fd);
    const std::string name(nameOf(path));
    openFiles[fi->fh] = fnmatch(faults.files.c_str(), name.c_str(), 0) == 0;
}

int openFile(const char* path, fuse_file_info* fi) {
    slowDown();
    if (isArmFile(path)) return -ENOENT;
    const int fd = open(backingPath(path).c_str(), fi->flags & ~O_NOFOLLOW);
    if (fd < 0) return failure();
    remember(path, fi, fd);
    return 0;
}

int createFile(const char* path, mode_t mode, fuse_file_info* fi) {
    slowDown();
    if (blocked("create", path)) return -EIO;
    const int fd = open(backingPath(path).c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0) return failure();
    remember(path, fi, fd);
    return 0;
}

// Appends the next part of the growth, as the writer behind the file would.
void growBacking(const char* path) {
    if (grown >= faults.grow) return;
    std::vector<char> more(
        static_cast<size_t>(std::min<off_t>(faults.grow - grown, kGrowthPerRead)));
    for (size_t i = 0; i < more.size(); ++i) {
        more[i] = static_cast<char>((grown + static_cast<off_t>(i)) * 31 + 7);
    }
    const int writer = open(backingPath(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (writer < 0) return;
    if (write(writer, more.data(), more.size()) == static_cast<ssize_t>(more.size())) {
        grown += static_cast<off_t>(more.size());
    }
    close(writer);
}

// Changes every byte of the second half of the backing file in place, its size and times as
// they were.
void rewriteInPlace(const char* path) {
    const int fd = open(backingPath(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    struct stat before {};
    if (fstat(fd, &before) == 0) {
        const off_t half = before.st_size / 2;
        std::vector<char> bytes(static_cast<size_t>(before.st_size - half));
        if (pread(fd, bytes.data(), bytes.size(), half) == static_cast<ssize_t>(bytes.size())) {
            for (char& byte : bytes) byte = static_cast<char>(~byte);
            if (pwrite(fd, bytes.data(), bytes.size(), half) < 0) std::perror(path);
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        futimens(fd, times);
    }
    close(fd);
}

// Counts what an open has been served; once that is the whole file, it is rewritten.
void rewriteOnceRead(const char* path, const fuse_file_info* fi, ssize_t got) {
    if (!faults.rewriteBehindCache || !path || got <= 0 || !hit(fi)) return;
    served[fi->fh] += got;
    struct stat st {};
    if (lstat(backingPath(path).c_str(), &st) != 0 || served[fi->fh] < st.st_size) return;
    if (rewritten.insert(path).second) rewriteInPlace(path);
}

int readFile(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    slowDown(size);
    const int fd = static_cast<int>(fi->fh);
    if (hit(fi)) {
        if (offset >= faults.endAt) return 0;
        if (offset >= faults.readErrorAt) return -EIO;
        const off_t stop = std::min(faults.endAt, faults.readErrorAt);
        if (stop != kNever && offset + static_cast<off_t>(size) > stop) {
            size = static_cast<size_t>(stop - offset);
        }
        if (path) growBacking(path);
    }
    const ssize_t got = pread(fd, buffer, size, offset);
    if (got < 0) return failure();
    rewriteOnceRead(path, fi, got);
    return static_cast<int>(got);
}

int writeFile(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    slowDown(size);
    if (blocked("write", path ? path : "(open file)")) return -EIO;
    if (hit(fi)) {
        const off_t stop = std::min(faults.writeErrorAt, faults.fullAt);
        if (offset >= stop) return stop == faults.fullAt ? -ENOSPC : -EIO;
        if (stop != kNever && offset + static_cast<off_t>(size) > stop) {
            size = static_cast<size_t>(stop - offset);
        }
    }
    const ssize_t written = pwrite(static_cast<int>(fi->fh), buffer, size, offset);
    return written < 0 ? failure() : static_cast<int>(written);
}

int fileSystemStatus(const char* path, struct statvfs* st) {
    slowDown();
    return statvfs(backingPath(path).c_str(), st) == 0 ? 0 : failure();
}

int flushFile(const char*, fuse_file_info*) {
    slowDown();
    return 0;
}

int releaseFile(const char*, fuse_file_info* fi) {
    slowDown();
    openFiles.erase(fi->fh);
    served.erase(fi->fh);
    close(static_cast<int>(fi->fh));
    return 0;
}

int syncFile(const char*, int dataOnly, fuse_file_info* fi) {
    slowDown();
    if (blocked("fsync", "(open file)")) return -EIO;
    if (faults.fsyncError && hit(fi)) return -EIO;
    const int fd = static_cast<int>(fi->fh);
    return (dataOnly ? fdatasync(fd) : fsync(fd)) == 0 ? 0 : failure();
}

int setAttribute(const char* path, const char* name, const char* value, size_t size, int flags) {
    slowDown();
    if (blocked("setxattr", path)) return -EIO;
    return lsetxattr(backingPath(path).c_str(), name, value, size, flags) == 0 ? 0 : failure();
}

int getAttribute(const char* path, const char* name, char* value, size_t size) {
    slowDown();
    const ssize_t length = lgetxattr(backingPath(path).c_str(), name, value, size);
    return length < 0 ? failure() : static_cast<int>(length);
}

int listAttributes(const char* path, char* list, size_t size) {
    slowDown();
    const ssize_t length = llistxattr(backingPath(path).c_str(), list, size);
    return length < 0 ? failure() : static_cast<int>(length);
}

int removeAttribute(const char* path, const char* name) {
    slowDown();
    if (blocked("removexattr", path)) return -EIO;
    return lremovexattr(backingPath(path).c_str(), name) == 0 ? 0 : failure();
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
    slowDown();
    DIR* folder = opendir(backingPath(path).c_str());
    if (!folder) return failure();
    const bool atRoot = std::strcmp(path, "/") == 0;
    while (const dirent* entry = readdir(folder)) {
        if (atRoot && !faults.armFile.empty() && faults.armFile == entry->d_name) continue;
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0))) break;
    }
    closedir(folder);
    return 0;
}

int checkAccess(const char* path, int mask) {
    slowDown();
    if (isArmFile(path)) return -ENOENT;
    return access(backingPath(path).c_str(), mask) == 0 ? 0 : failure();
}

bool readOffset(const char* argument, const char* option, off_t& value) {
    const size_t length = std::strlen(option);
    if (std::strncmp(argument, option, length) != 0) return false;
    value = static_cast<off_t>(std::strtoll(argument + length, nullptr, 10));
    return true;
}

bool readText(const char* argument, const char* option, std::string& value) {
    const size_t length = std::strlen(option);
    if (std::strncmp(argument, option, length) != 0) return false;
    value = argument + length;
    return true;
}

bool readFlag(const char* argument, const char* option, bool& value) {
    if (std::strcmp(argument, option) != 0) return false;
    value = true;
    return true;
}

bool readFaultOption(const char* a) {
    return readText(a, "--files=", faults.files) || readText(a, "--arm-file=", faults.armFile) ||
           readOffset(a, "--end-at=", faults.endAt) ||
           readOffset(a, "--read-error-at=", faults.readErrorAt) ||
           readOffset(a, "--write-error-at=", faults.writeErrorAt) ||
           readOffset(a, "--full-at=", faults.fullAt) || readOffset(a, "--grow=", faults.grow) ||
           readFlag(a, "--fsync-error", faults.fsyncError) ||
           readFlag(a, "--no-rename-noreplace", faults.noRenameNoReplace) ||
           readFlag(a, "--no-link", faults.noLink) || readText(a, "--log=", faults.log) ||
           readOffset(a, "--block-at=", faults.blockAt) ||
           readText(a, "--block-fifos=", faults.blockFifos) ||
           readText(a, "--stat-error=", faults.statError) ||
           readOffset(a, "--latency-ms=", faults.latencyMs) ||
           readOffset(a, "--throughput=", faults.throughputMBps) ||
           readFlag(a, "--rewrite-behind-cache", faults.rewriteBehindCache) ||
           readFlag(a, "--page-cache", faults.pageCache);
}

}  // namespace

int main(int argc, char** argv) {
    // The first plain argument is the backing folder; the rest goes to libfuse.
    std::vector<char*> fuseArguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (readFaultOption(argv[i])) continue;
        if (argv[i][0] != '-' && faults.backing.empty()) {
            char resolved[PATH_MAX];
            if (!realpath(argv[i], resolved)) {
                std::perror(argv[i]);
                return 2;
            }
            faults.backing = resolved;
            continue;
        }
        fuseArguments.push_back(argv[i]);
    }
    if (faults.backing.empty()) {
        std::fprintf(stderr, "usage: %s [fault options] BACKING MOUNTPOINT [-f]\n", argv[0]);
        return 2;
    }
    // One request at a time keeps the fault state simple; the tests need no speed here.
    static char singleThreaded[] = "-s";
    static char fsName[] = "-ofsname=zubrik-fault-fs";
    fuseArguments.push_back(singleThreaded);
    fuseArguments.push_back(fsName);

    fuse_operations operations{};
    operations.init = initMount;
    operations.getattr = getAttributes;
    operations.readlink = readLink;
    operations.mknod = makeNode;
    operations.mkdir = makeFolder;
    operations.unlink = removeFile;
    operations.rmdir = removeFolder;
    operations.symlink = makeSymlink;
    operations.rename = renameEntry;
    operations.link = makeLink;
    operations.chmod = changeMode;
    operations.chown = changeOwner;
    operations.truncate = truncateFile;
    operations.utimens = setTimes;
    operations.open = openFile;
    operations.create = createFile;
    operations.read = readFile;
    operations.write = writeFile;
    operations.statfs = fileSystemStatus;
    operations.flush = flushFile;
    operations.release = releaseFile;
    operations.fsync = syncFile;
    operations.setxattr = setAttribute;
    operations.getxattr = getAttribute;
    operations.listxattr = listAttributes;
    operations.removexattr = removeAttribute;
    operations.readdir = readFolder;
    operations.access = checkAccess;
    return fuse_main(static_cast<int>(fuseArguments.size()), fuseArguments.data(), &operations,
                     nullptr);
}
