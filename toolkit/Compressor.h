#pragma once

#include <cstdint>
#include <functional>
#include <string>

// gzip (RFC 1952) transfer files of the earlier cloud save: "a.sav" <-> "a.sav.gz", streamed in
// 4,096-byte blocks (engine::Gzip). The output is written beside its target and renamed over
// it, so a failure leaves the target as it was. A stream that is not gzip, is cut short or
// corrupt, or inflates beyond kMaxDecompressedBytes is refused. Any thread.
class Compressor {
public:
    static constexpr uint64_t kMaxDecompressedBytes = 16u << 20;

    explicit Compressor(std::string path = {}) : filePathToWork(std::move(path)) {}

    // The file a thread works on.
    std::string filePathToWork;

    // Writes path + ".gz".
    static bool Compress(const std::string& path, std::string* error = nullptr);
    // Writes path without its trailing ".gz"; refused for a path without one.
    static bool Decompress(const std::string& path, std::string* error = nullptr);

    // Thread entries over filePathToWork.
    bool DoCompress() const { return Compress(filePathToWork); }
    bool DoDecompress() const { return Decompress(filePathToWork); }

    // Runs one entry on a new thread (joined at shutdown); `done` then runs on that thread with
    // the outcome.
    static void CompressThreadSpawn(const std::string& path, std::function<void(bool)> done = {});
    static void DecompressThreadSpawn(const std::string& path, std::function<void(bool)> done = {});
};
