/*
 * Reads whole regular files under a size cap and renames damaged files out of the way. Both public
 * readers share ReadInto, which opens first and then inspects the open descriptor, so the checks
 * and the read concern the same file. Success clears *err; failure gives an empty optional and
 * fills *err when the caller passed one.
 */
#include "common/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace common {

namespace fs = std::filesystem;

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

template <class Bytes>
std::optional<Bytes> ReadInto(const fs::path& path, size_t maxBytes, Error* err) {
    const std::string name = path.string();
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Saved before the message is built, since an allocation may change errno.
        const int code = errno;
        Fail(err, Error::FromErrno(code, "cannot open " + name));
        return std::nullopt;
    }
    // The Error argument is complete before the lambda runs, so close cannot disturb the errno it
    // reports.
    auto failWith = [&](Error e) -> std::optional<Bytes> {
        ::close(fd);
        Fail(err, std::move(e));
        return std::nullopt;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failWith(Error::FromErrno("cannot inspect " + name));
    if (S_ISDIR(st.st_mode)) return failWith({EISDIR, name + " is a directory"});
    if (!S_ISREG(st.st_mode))
        return failWith({ENODEV, name + " is " + KindOf(st.st_mode) + ", not a file"});
    if (st.st_size < 0 || static_cast<uintmax_t>(st.st_size) > maxBytes)
        return failWith({EFBIG, name + " holds " + std::to_string(st.st_size) +
                                    " bytes, more than the " + std::to_string(maxBytes) +
                                    " allowed"});
    Bytes out;
    // The reported size is only a first guess: a file that reports 0 bytes, as many under /proc
    // do, is still read to its end, and one that shrank is cut to got after the loop.
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // A 100-byte file with a cap of 1000 fills the buffer in one read; the buffer then grows to
    // min(1001, 65636) = 1001, and the next read returns 0, which ends the loop.
    for (;;) {
        // One byte more than the cap is asked for, so a file that grew is noticed.
        if (got == out.size()) out.resize(std::min(maxBytes + 1, out.size() + 65536));
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failWith(Error::FromErrno("cannot read " + name));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got > maxBytes)
            return failWith({EFBIG, name + " grew past the " + std::to_string(maxBytes) +
                                        " bytes allowed while it was read"});
    }
    ::close(fd);
    out.resize(got);
    if (err) *err = {};
    return out;
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

std::optional<std::string> ReadFile(const fs::path& path, size_t maxBytes, Error* err) {
    return ReadInto<std::string>(path, maxBytes, err);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const fs::path& path, size_t maxBytes,
                                                       Error* err) {
    return ReadInto<std::vector<std::uint8_t>>(path, maxBytes, err);
}

std::optional<fs::path> MoveAside(const fs::path& path, Error* err) {
    if (!path.has_filename()) {
        Fail(err, {EINVAL, "no file name in '" + path.string() + "'"});
        return std::nullopt;
    }
    // The stamp is taken once, so all the names tried differ only in their suffix.
    const std::string base = path.filename().string() + ".bad-" + Stamp();
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        // RENAME_NOREPLACE: an earlier file moved aside in the same second is never replaced.
        int rc = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && errno == EEXIST) continue;
        if (rc != 0 && errno == EINVAL) {  // a file system without the flag
            struct stat st {};
            // lstat does not follow links, so a dangling link also counts as a taken name.
            if (::lstat(aside.c_str(), &st) == 0) continue;
            rc = ::rename(path.c_str(), aside.c_str());
        }
        if (rc != 0) {
            const int code = errno;
            Fail(err, Error::FromErrno(code, "cannot move " + path.string() + " aside"));
            return std::nullopt;
        }
        if (err) *err = {};
        return aside;
    }
    Fail(err, {EEXIST, "no free name to move " + path.string() + " aside"});
    return std::nullopt;
}

}  // namespace common
