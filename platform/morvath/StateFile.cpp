#include "platform/morvath/StateFile.h"

#include <fcntl.h>
#include <lz4.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "common/AtomicWrite.h"
#include "platform/morvath/Bytes.h"
#include "platform/morvath/Machine.h"

namespace morvath {

namespace {

constexpr size_t kCrcAt = 28;

const char* Magic(FileKind kind) {
    return kind == FileKind::State ? "MVSF" : "MVBR";
}
size_t DataSize(FileKind kind) {
    return kind == FileKind::State ? kStateSize : kBramSize;
}

uint32_t FileCrc(const uint8_t* file, size_t size) {
    static const uint8_t zeros[4] = {0, 0, 0, 0};
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, file, kCrcAt);
    crc = crc32(crc, zeros, 4);
    crc = crc32(crc, file + kCrcAt + 4, static_cast<uInt>(size - kCrcAt - 4));
    return static_cast<uint32_t>(crc);
}

}  // namespace

std::vector<uint8_t> EncodeFile(FileKind kind, uint32_t romId, const uint8_t* data, size_t size) {
    std::vector<uint8_t> payload;
    if (kind == FileKind::State) {
        payload.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(size))));
        const int n = LZ4_compress_default(
            reinterpret_cast<const char*>(data), reinterpret_cast<char*>(payload.data()),
            static_cast<int>(size), static_cast<int>(payload.size()));
        if (n <= 0) return {};
        payload.resize(static_cast<size_t>(n));
    } else {
        payload.assign(data, data + size);
    }
    std::vector<uint8_t> file(kFileHeaderSize + payload.size(), 0);
    std::memcpy(file.data(), Magic(kind), 4);
    Wr16(&file[4], kFileVersion);
    Wr16(&file[6], kFileHeaderSize);
    Wr32(&file[8], romId);
    Wr32(&file[12], static_cast<uint32_t>(size));
    Wr32(&file[16], static_cast<uint32_t>(payload.size()));
    std::memcpy(&file[kFileHeaderSize], payload.data(), payload.size());
    Wr32(&file[kCrcAt], FileCrc(file.data(), file.size()));
    return file;
}

std::optional<std::vector<uint8_t>> DecodeFile(FileKind kind, uint32_t romId, const uint8_t* file,
                                               size_t size) {
    if (!file || size < kFileHeaderSize || size > kMaxFileSize) return std::nullopt;
    if (std::memcmp(file, Magic(kind), 4) != 0) return std::nullopt;
    if (Rd16(file + 4) != kFileVersion || Rd16(file + 6) != kFileHeaderSize) return std::nullopt;
    if (Rd32(file + 8) != romId) return std::nullopt;
    const size_t dataSize = DataSize(kind);
    if (Rd32(file + 12) != dataSize) return std::nullopt;
    if (Rd32(file + 16) != size - kFileHeaderSize) return std::nullopt;
    if (Rd32(file + kCrcAt) != FileCrc(file, size)) return std::nullopt;
    const uint8_t* payload = file + kFileHeaderSize;
    const size_t payloadSize = size - kFileHeaderSize;
    std::vector<uint8_t> out(dataSize);
    if (kind == FileKind::State) {
        if (!DecodeCompressedState(payload, payloadSize, out.data())) return std::nullopt;
    } else {
        if (payloadSize != dataSize) return std::nullopt;
        std::memcpy(out.data(), payload, dataSize);
    }
    return out;
}

bool DecodeCompressedState(const uint8_t* src, size_t size, uint8_t* out) {
    if (!src || !out || size == 0 || size > static_cast<size_t>(LZ4_compressBound(kStateSize)))
        return false;
    const int n =
        LZ4_decompress_safe(reinterpret_cast<const char*>(src), reinterpret_cast<char*>(out),
                            static_cast<int>(size), static_cast<int>(kStateSize));
    return n == static_cast<int>(kStateSize);
}

bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes,
                     common::Error* err) {
    return common::WriteAtomic(path, bytes, err);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxSize) {
    if (path.empty()) return std::nullopt;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || out.size() + static_cast<size_t>(n) > maxSize) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    return out;
}

}  // namespace morvath
