#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/gfx/Texture2D.h"

namespace engine {

// Writes PNG images (and small files that go with them) on one worker thread of its own, in
// the order asked. Every file is written beside its target and renamed over it (a
// "name.tmp-..." file, see Files::WriteAtomic), so a reader sees the old file or the whole new
// one. Jobs belong to a group; a job queued "after its group" is written only when every
// earlier job of that group succeeded, which lets an index file follow the images it lists.
// Destruction finishes the queue and joins the thread. Calls from any thread.
class PngFileWriter {
public:
    PngFileWriter() = default;
    ~PngFileWriter();
    PngFileWriter(const PngFileWriter&) = delete;
    PngFileWriter& operator=(const PngFileWriter&) = delete;

    // Encodes width x height pixels (bottom row first) of `format` as PNG and writes them.
    void WritePng(std::filesystem::path path, int width, int height, TextureFormat format,
                  std::vector<uint8_t> pixels, std::string group = {});
    // Writes `bytes` as they are.
    void WriteFile(std::filesystem::path path, std::string bytes, std::string group = {});
    // Writes `bytes` once the group's earlier jobs are done, unless one of them failed; either
    // way the group starts afresh after it.
    void WriteFileAfterGroup(std::filesystem::path path, std::string bytes, std::string group);

    // Blocks until every job queued so far is done.
    void Flush();
    size_t pending() const;
    uint64_t filesWritten() const;
    uint64_t failures() const;

private:
    struct Job {
        std::filesystem::path path;
        std::string group;
        bool afterGroup = false;
        bool png = false;
        int width = 0, height = 0;
        TextureFormat format = TextureFormat::RGBA32;
        std::vector<uint8_t> pixels;
        std::string bytes;
    };
    void Push(Job job);
    void Run();
    bool Perform(const Job& job);

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    std::set<std::string> failedGroups_;
    bool busy_ = false;
    bool stop_ = false;
    uint64_t written_ = 0, failures_ = 0;
    std::thread thread_;
};

}  // namespace engine
