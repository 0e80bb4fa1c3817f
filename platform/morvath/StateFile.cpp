/*
 * Wraps save states and backup RAM in a checksummed header and unwraps them again. EncodeFile
 * compresses a state, or copies backup RAM, behind the header and seals the result with FileCrc.
 * DecodeFile repeats that checksum and hands out data only after the header and payload have
 * passed, with DecodeCompressedState doing the bounded unpacking. The last two functions pass
 * whole files to and from the common helpers, so encoding and disk access stay separate.
 */
#include "platform/morvath/StateFile.h"

#include <lz4.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "common/AtomicWrite.h"
#include "common/ReadFile.h"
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

// Needs at least kFileHeaderSize bytes, or the last length would wrap. DecodeFile checks this
// first, and EncodeFile always allocates the header.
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
        // An empty vector means failure; a successful result is never empty because it holds at
        // least the header.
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
    // Computed once all other bytes are in place, as a later change to any of them would make
    // DecodeFile refuse the file.
    Wr32(&file[kCrcAt], FileCrc(file.data(), file.size()));
    return file;
}

std::optional<std::vector<uint8_t>> DecodeFile(FileKind kind, uint32_t romId, const uint8_t* file,
                                               size_t size, std::string* why) {
    auto refuse = [why](std::string text) -> std::optional<std::vector<uint8_t>> {
        // The reason is optional, so callers that only need success or failure can pass null.
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    const char* what = kind == FileKind::State ? "save state" : "backup RAM";
    if (!file || size < kFileHeaderSize)
        return refuse("is shorter than the " + std::to_string(kFileHeaderSize) + "-byte header");
    if (size > kMaxFileSize)
        return refuse("is larger than " + std::to_string(kMaxFileSize) + " bytes");
    if (std::memcmp(file, Magic(kind), 4) != 0)
        return refuse(std::string("is not a ") + what + " file");
    if (Rd16(file + 4) != kFileVersion || Rd16(file + 6) != kFileHeaderSize)
        return refuse("has version " + std::to_string(Rd16(file + 4)) + ", not " +
                      std::to_string(kFileVersion));
    // Tested before the ROM id, so a flipped bit in the id field is reported as damage and not as
    // a file of another ROM.
    if (Rd32(file + kCrcAt) != FileCrc(file, size))
        return refuse("is damaged (its checksum does not match)");
    if (Rd32(file + 8) != romId) return refuse("belongs to another ROM");
    const size_t dataSize = DataSize(kind);
    // The payload has to fill the rest of the file exactly, so both a cut-off file and one with
    // extra bytes at the end are refused.
    if (Rd32(file + 12) != dataSize || Rd32(file + 16) != size - kFileHeaderSize)
        return refuse("is damaged (the sizes in its header are wrong)");
    const uint8_t* payload = file + kFileHeaderSize;
    const size_t payloadSize = size - kFileHeaderSize;
    std::vector<uint8_t> out(dataSize);
    if (kind == FileKind::State) {
        if (!DecodeCompressedState(payload, payloadSize, out.data()))
            return refuse("is damaged (the state does not decompress)");
    } else {
        // The header test only ties the payload to the file's length. A consistent file with a
        // 100-byte payload would get this far, and the copy below would read past its end.
        if (payloadSize != dataSize)
            return refuse("is damaged (the sizes in its header are wrong)");
        std::memcpy(out.data(), payload, dataSize);
    }
    return out;
}

bool DecodeCompressedState(const uint8_t* src, size_t size, uint8_t* out) {
    // LZ4_compressBound is the largest block that compressing a full state can produce, so a
    // longer one is refused without decoding.
    if (!src || !out || size == 0 || size > static_cast<size_t>(LZ4_compressBound(kStateSize)))
        return false;
    const int n =
        LZ4_decompress_safe(reinterpret_cast<const char*>(src), reinterpret_cast<char*>(out),
                            static_cast<int>(size), static_cast<int>(kStateSize));
    // A block that decodes to fewer bytes is also a failure, and out may be partly written by
    // then. DecodeFile decodes into its own vector and drops it in that case.
    return n == static_cast<int>(kStateSize);
}

bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes,
                     common::Error* err) {
    return common::WriteAtomic(path, bytes, err);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxSize,
                                                  common::Error* err) {
    // Caught here to give the caller a clear message with ENOENT as its code.
    if (path.empty()) {
        common::Fail(err, {ENOENT, "no file name"});
        return std::nullopt;
    }
    return common::ReadFileBytes(path, maxSize, err);
}

}  // namespace morvath
