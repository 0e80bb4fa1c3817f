#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// gzip (RFC 1952) over zlib. Every call reports failure through its result, with the reason in
// *error when one is given; none throws.
class Gzip {
public:
    static constexpr size_t kBlockSize = 4096;  // file streaming block

    // Inflates one whole gzip stream held in memory. Fails when the bytes are not gzip, the
    // stream is cut short or corrupt, data follows its end, or the content would exceed
    // maxOutput bytes.
    static std::optional<std::string> Inflate(std::string_view gz, size_t maxOutput,
                                              std::string* error = nullptr);
    // One gzip stream holding data.
    static std::string Compress(std::string_view data, int level = -1);

    // Streams `from` into `to` in kBlockSize blocks. The output is written to a temporary file
    // beside `to` and renamed over it on success; on failure `to` is left as it was and the
    // temporary is removed.
    static bool CompressFile(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::string* error = nullptr, int level = -1);
    // As CompressFile, inflating one gzip stream; fails like Inflate, with maxOutput capping
    // the decompressed size.
    static bool DecompressFile(const std::filesystem::path& from, const std::filesystem::path& to,
                               uint64_t maxOutput, std::string* error = nullptr);
};

}  // namespace engine
