/*
 * Wraps file-system calls so that a failure comes back as false, -1, an empty optional or a
 * shorter list. Reads go through one template that fills a growable buffer, and writes make the
 * parent folder and then go to common::WriteAtomic. Copy joins the two, and Move falls back on
 * Copy and Delete. The data path and the test flag are the only shared state, one under a mutex
 * and the other atomic.
 */
#include "engine/io/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>

#include "common/AtomicWrite.h"
#include "engine/io/Prefs.h"

namespace engine {

namespace {
std::mutex g_pathMutex;
fs::path g_dataPath;
std::atomic<bool> g_failNextWrite{false};

fs::path DefaultDataPath() {
    // A variable that is set but empty counts as unset, here and in the two below.
    if (const char* d = std::getenv("VARNHOLD_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "varnhold";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/varnhold";
    return fs::temp_directory_path() / "varnhold";
}
}  // namespace

void Files::SetDataPath(const fs::path& dir) {
    {
        // The lock ends with this block, before Prefs::Open. Prefs takes its own mutex first and
        // may then call DataPath, so holding this one across the call would take the two in the
        // opposite order and could deadlock.
        std::lock_guard lock(g_pathMutex);
        g_dataPath = dir;
    }
    CreateDirectory(dir);
    // Opening loads the store afresh, so preferences set but not yet saved are dropped.
    Prefs::Open(dir / "prefs.json");
}

fs::path Files::DataPath() {
    std::lock_guard lock(g_pathMutex);
    // An empty path means none is chosen yet. The environment is read at that point and the answer
    // kept, so later changes to it have no effect. The path is returned even if its folder could
    // not be made.
    if (g_dataPath.empty()) {
        g_dataPath = DefaultDataPath();
        std::error_code ec;
        fs::create_directories(g_dataPath, ec);
    }
    return g_dataPath;
}

bool Files::Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}
bool Files::IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}
bool Files::IsDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}
bool Files::CreateDirectory(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    // Asks the disk, because create_directories also returns false for a folder that was already
    // there.
    return fs::is_directory(p, ec);
}

std::vector<fs::path> Files::List(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A missing folder gives an empty list. An entry whose type cannot be read is skipped, since
    // increment sets ec anew before the loop tests it; a failed step ends the list with what was
    // found.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

int64_t Files::Length(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? -1 : static_cast<int64_t>(n);
}

std::optional<int64_t> Files::LastWriteUnixMs(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

bool Files::Copy(const fs::path& from, const fs::path& to) {
    // The whole file is held in memory between the read and the write.
    auto data = ReadAll(from);
    if (!data) return false;
    return WriteAtomic(to, *data);
}

bool Files::Move(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // A rename cannot cross file systems, so any failure falls back to copying the content. The
    // source goes last: if it cannot be deleted, the result is false and both files exist.
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (!Copy(from, to)) return false;
    return Delete(from);
}

bool Files::Delete(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    // Judged by what is left, so a path that was missing from the start counts as deleted.
    return !fs::exists(p, ec);
}

bool Files::DeleteDirectory(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
    return !fs::exists(p, ec);
}

namespace {
// The whole file in blocks: sized from the file's length, read on to its end whatever that
// turns out to be (a file that grows, or one with no length such as a pipe).
template <class Buffer>
std::optional<Buffer> ReadWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::error_code ec;
    const uintmax_t length = fs::is_regular_file(p, ec) ? fs::file_size(p, ec) : 0;
    constexpr size_t kBlock = 64 * 1024;
    Buffer data;
    size_t have = 0;
    // A 10-byte file asks for 11 and gets 10, which ends the loop in one read. Had it grown, all
    // 11 would arrive and reading would go on in 64 KiB blocks.
    size_t want = (ec ? 0 : static_cast<size_t>(length)) + 1;  // one more byte sees the end
    for (;;) {
        data.resize(have + want);
        in.read(reinterpret_cast<char*>(data.data()) + have, static_cast<std::streamsize>(want));
        const auto got = static_cast<size_t>(in.gcount());
        have += got;
        if (got < want) break;
        want = kBlock;
    }
    // Running into the end sets the stream's fail bit too, so only bad() marks a real read error.
    if (in.bad()) return std::nullopt;
    data.resize(have);
    return data;
}
}  // namespace

std::optional<std::vector<uint8_t>> Files::ReadAll(const fs::path& p) {
    return ReadWhole<std::vector<uint8_t>>(p);
}

std::optional<std::string> Files::ReadText(const fs::path& p) {
    return ReadWhole<std::string>(p);
}

bool Files::WriteAtomic(const fs::path& p, const std::vector<uint8_t>& data, common::Error* err) {
    return WriteAtomic(p, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                       err);
}

bool Files::WriteAtomic(const fs::path& p, std::string_view data, common::Error* err) {
    std::error_code ec;
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // The exchange tests and clears the flag in one step, so one request fails one write even with
    // several threads writing.
    if (g_failNextWrite.exchange(false)) {
        // Half the data in a temporary that stays behind, as after a crash.
        fs::path tmp = p;
        tmp += ".tmp-" + std::to_string(::getpid()) + "-interrupted";
        std::ofstream(tmp, std::ios::binary)
            .write(data.data(), static_cast<std::streamsize>(data.size() / 2));
        return common::Fail(err, {EIO, "the write to " + p.string() + " was interrupted"});
    }
    return common::WriteAtomic(p, data, err);
}

void Files::FailNextWriteForTesting() {
    g_failNextWrite = true;
}

}  // namespace engine
