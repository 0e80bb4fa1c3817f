#pragma once

// Files the core writes: save states and backup RAM. Both have a 32-byte header:
//    0  char[4] magic: "MVSF" save state, "MVBR" backup RAM
//    4  u16     version, 1
//    6  u16     header size, 32
//    8  u32     ROM id (CRC32 of the ROM image the data belongs to)
//   12  u32     size of the data once decoded (140,620 for a state, 8,192 for backup RAM)
//   16  u32     payload size (the bytes after the header)
//   20  8       zero
//   28  u32     CRC32 (zlib) of the whole file with these 4 bytes as zero
// A save state's payload is one LZ4 block of the state; backup RAM is stored as it is.
// Files are written beside the target and renamed over it, so a failed write leaves the old one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Error.h"

namespace morvath {

enum class FileKind { State, Bram };

inline constexpr size_t kFileHeaderSize = 32;
inline constexpr uint16_t kFileVersion = 1;
inline constexpr size_t kMaxFileSize = 1 << 20;

std::vector<uint8_t> EncodeFile(FileKind kind, uint32_t romId, const uint8_t* data, size_t size);
// The decoded data when every header field, the checksum and the payload are right and the file
// belongs to romId;
// nothing otherwise, and *why (when given) says what was wrong ("is damaged (...)", "belongs to
// another ROM", ...), to follow the file's name.
std::optional<std::vector<uint8_t>> DecodeFile(FileKind kind, uint32_t romId, const uint8_t* file,
                                               size_t size, std::string* why = nullptr);

// A compressed state as it travels (one LZ4 block): true only when it decodes, with bounds on
// both sides, to exactly kStateSize bytes into out.
bool DecodeCompressedState(const uint8_t* src, size_t size, uint8_t* out);

// Whole-file helpers. WriteFileAtomic is common::WriteAtomic: a temporary file in the same
// folder, synced, renamed over path, the folder synced; ReadWholeFile is common::ReadFileBytes:
// a regular file of at most maxSize bytes, refused at once otherwise, never blocking. *err,
// when given, says why either failed.
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes,
                     common::Error* err = nullptr);
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxSize,
                                                  common::Error* err = nullptr);

}  // namespace morvath
