/*
 * Replaces a file's content in one step, so a reader finds the old bytes or the new ones, never a
 * mix. WriteAtomic fills a temporary file beside the target, syncs and closes it, renames it over
 * the target and then syncs the directory; failures after the path check go through Abandon. The
 * temporary's name carries its writer's process id, which RemoveWriteAtomicLeftovers reads back to
 * delete files whose writer is gone, so TempPathFor and TemporaryOwner must agree on the format.
 */
#include "common/AtomicWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>

namespace common {

namespace fs = std::filesystem;

namespace {

// Atomic, so threads writing at the same time get different names.
std::atomic<std::uint64_t> g_counter{0};

constexpr std::string_view kTempMarker = ".tmp-";

// The writer's process id from a temporary file's name; 0 when the name is not one.
pid_t TemporaryOwner(std::string_view name) {
    // The last marker counts, so a target whose own name contains one still parses:
    // a.tmp-1-2.tmp-300-4 gives 300.
    const size_t at = name.rfind(kTempMarker);
    if (at == std::string_view::npos || at == 0) return 0;
    std::string_view rest = name.substr(at + kTempMarker.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
    // The number must fill everything up to the dash, so 12x-1 is refused. Zero is refused too, as
    // it means "not one" to the callers.
    if (ec != std::errc() || end != rest.data() + dash || pid <= 0) return 0;
    for (char c : rest.substr(dash + 1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return 0;
    return pid;
}

// "<name>.tmp-<pid>-<n>" beside the target; a long name is cut so the result stays a name.
fs::path TempPathFor(const fs::path& path) {
    std::string name = path.filename().string();
    // Leaves 55 bytes of the usual 255-byte name limit for the marker, process id and counter.
    if (name.size() > 200) name.resize(200);
    name +=
        std::string(kTempMarker) + std::to_string(::getpid()) + "-" + std::to_string(++g_counter);
    return path.parent_path() / name;
}

// write may take only part of the data, so the loop goes on from where it stopped, and retries
// after a signal.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // A zero return sets no errno, so one is supplied for the caller's message.
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Fails with `error`, removing the temporary file; errno is the error's code afterwards.
bool Abandon(Error* err, Error error, const fs::path& tmp, int fd) {
    if (fd >= 0) ::close(fd);
    if (!tmp.empty()) ::unlink(tmp.c_str());
    // Set after close and unlink, which may change errno, and before error is moved from.
    errno = error.code;
    return Fail(err, std::move(error));
}

}  // namespace

bool WriteAtomic(const fs::path& path, std::string_view bytes, Error* err, unsigned permissions) {
    if (path.empty() || !path.has_filename()) {
        errno = EINVAL;
        return Fail(err, Error::FromErrno(EINVAL, "no file name in '" + path.string() + "'"));
    }
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");

    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        tmp = TempPathFor(path);
        // O_EXCL refuses a name that exists, so another writer's file is never opened or
        // truncated.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    static_cast<mode_t>(permissions));
        if (fd < 0 && errno != EEXIST) break;  // EEXIST: another process's leftover, next name
    }
    if (fd < 0) {
        const int code = errno;
        return Abandon(err,
                       Error::FromErrno(code, "cannot create a temporary file in " + dir.string()),
                       {}, -1);
    }
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        const int code = errno;
        return Abandon(err, Error::FromErrno(code, "cannot write " + tmp.string()), tmp, fd);
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(fd) != 0) {
        const int code = errno;
        return Abandon(err, Error::FromErrno(code, "cannot sync " + tmp.string()), tmp, fd);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        // Passes -1 because the descriptor must not be closed a second time, even after a failed
        // close.
        return Abandon(err, Error::FromErrno(code, "cannot close " + tmp.string()), tmp, -1);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        return Abandon(err, Error::FromErrno(code, "cannot replace " + path.string()), tmp, -1);
    }

    // Makes the rename itself last through a crash. The target is already replaced, so a failure
    // here does not change the result.
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (err) *err = {};
    return true;
}

bool WriteAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, Error* err,
                 unsigned permissions) {
    return WriteAtomic(path,
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       err, permissions);
}

bool IsWriteAtomicTemporary(std::string_view fileName) {
    return TemporaryOwner(fileName) != 0;
}

std::vector<fs::path> RemoveWriteAtomicLeftovers(const fs::path& dir) {
    std::vector<fs::path> removed;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const pid_t owner = TemporaryOwner(name);
        // Files of this very process are left alone, as another thread may be writing one.
        if (owner == 0 || owner == ::getpid()) continue;
        // Signal 0 only asks whether the process exists, and EPERM means it does, under another
        // user. A reused id keeps the file for a later call.
        if (::kill(owner, 0) == 0 || errno == EPERM) continue;  // its writer may still be at it
        std::error_code type;
        if (!it->is_regular_file(type) && !it->is_symlink(type)) continue;
        if (::unlink(it->path().c_str()) == 0) removed.push_back(it->path());
    }
    return removed;
}

}  // namespace common
