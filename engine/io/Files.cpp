#include "engine/io/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>

#include "engine/io/Prefs.h"

namespace engine {

namespace {
std::mutex g_pathMutex;
fs::path g_dataPath;
std::atomic<bool> g_failNextWrite{false};

fs::path DefaultDataPath() {
    if (const char* d = std::getenv("VARNHOLD_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "varnhold";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/varnhold";
    return fs::temp_directory_path() / "varnhold";
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

void Files::SetDataPath(const fs::path& dir) {
    {
        std::lock_guard lock(g_pathMutex);
        g_dataPath = dir;
    }
    CreateDirectory(dir);
    Prefs::Open(dir / "prefs.json");
}

fs::path Files::DataPath() {
    std::lock_guard lock(g_pathMutex);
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
    return fs::is_directory(p, ec);
}

std::vector<fs::path> Files::List(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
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
    auto data = ReadAll(from);
    if (!data) return false;
    return WriteAtomic(to, *data);
}

bool Files::Move(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (!Copy(from, to)) return false;
    return Delete(from);
}

bool Files::Delete(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    return !fs::exists(p, ec);
}

bool Files::DeleteDirectory(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
    return !fs::exists(p, ec);
}

std::optional<std::vector<uint8_t>> Files::ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

std::optional<std::string> Files::ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

bool Files::WriteAtomic(const fs::path& p, const std::vector<uint8_t>& data) {
    return WriteAtomic(p, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool Files::WriteAtomic(const fs::path& p, std::string_view data) {
    std::error_code ec;
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    static std::atomic<uint64_t> counter{0};
    fs::path tmp = p;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (g_failNextWrite.exchange(false)) {
        WriteAll(fd, data.data(), data.size() / 2);
        ::close(fd);
        return false;  // the temporary stays behind, as after a crash
    }
    bool ok = WriteAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, p, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    if (p.has_parent_path()) {
        int dfd = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return true;
}

void Files::FailNextWriteForTesting() { g_failNextWrite = true; }

}  // namespace engine
