/*
 * Both public calls make a single statx call with a mask naming the times they want, give an empty
 * result when it fails, and cut the answer down to whole milliseconds.
 */
#include "engine/io/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace engine {

namespace {

int64_t ToMs(const struct statx_timestamp& t) {
    // The cast comes before the multiplication so the product is 64-bit: 2 s and 345678901 ns give
    // 2345.
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::optional<struct statx> Stat(const std::filesystem::path& p, unsigned mask) {
    struct statx st {};
    if (::statx(AT_FDCWD, p.c_str(), 0, mask, &st) != 0) return std::nullopt;
    return st;
}

}  // namespace

std::optional<int64_t> FileTimes::CreationUnixMs(const std::filesystem::path& p) {
    auto st = Stat(p, STATX_BTIME | STATX_CTIME | STATX_MTIME);
    if (!st) return std::nullopt;
    // statx can succeed without a birth time, so the mask it returned decides, not the one asked
    // for.
    if (st->stx_mask & STATX_BTIME) return ToMs(st->stx_btime);
    return std::min(ToMs(st->stx_ctime), ToMs(st->stx_mtime));
}

std::optional<int64_t> FileTimes::LastWriteUnixMs(const std::filesystem::path& p) {
    auto st = Stat(p, STATX_MTIME);
    if (!st) return std::nullopt;
    return ToMs(st->stx_mtime);
}

}  // namespace engine
