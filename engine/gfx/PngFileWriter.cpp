/*
 * Queues file jobs and carries them out one at a time on a worker thread. The public write calls
 * fill a Job and hand it to Push, which starts the thread on the first job; Run takes jobs from
 * the front and Perform encodes and writes them. One mutex guards the queue, flags, counters and
 * failed groups. It is released while a job is performed, so callers can queue more during a slow
 * write.
 */
#include "engine/gfx/PngFileWriter.h"

#include "engine/core/Log.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"

namespace engine {

PngFileWriter::~PngFileWriter() {
    {
        // Set under the lock, or the worker could test stop_ and then miss the wake-up before it
        // sleeps.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // No thread exists when nothing was ever queued.
    if (thread_.joinable()) thread_.join();
}

void PngFileWriter::WritePng(std::filesystem::path path, int width, int height,
                             TextureFormat format, std::vector<uint8_t> pixels, std::string group) {
    Job job;
    job.path = std::move(path);
    job.group = std::move(group);
    job.png = true;
    job.width = width;
    job.height = height;
    job.format = format;
    job.pixels = std::move(pixels);
    Push(std::move(job));
}

void PngFileWriter::WriteFile(std::filesystem::path path, std::string bytes, std::string group) {
    Job job;
    job.path = std::move(path);
    job.group = std::move(group);
    job.bytes = std::move(bytes);
    Push(std::move(job));
}

void PngFileWriter::WriteFileAfterGroup(std::filesystem::path path, std::string bytes,
                                        std::string group) {
    Job job;
    job.path = std::move(path);
    job.group = std::move(group);
    job.afterGroup = true;
    job.bytes = std::move(bytes);
    Push(std::move(job));
}

void PngFileWriter::Push(Job job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void PngFileWriter::Flush() {
    std::unique_lock lock(mutex_);
    // busy_ counts too, since the job in hand has already left the queue. Jobs queued during the
    // wait prolong it.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

size_t PngFileWriter::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + (busy_ ? 1 : 0);
}

uint64_t PngFileWriter::filesWritten() const {
    std::lock_guard lock(mutex_);
    return written_;
}

uint64_t PngFileWriter::failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

void PngFileWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) {
            // Stopping ends the loop only once the queue is empty, so jobs already queued are
            // still carried out.
            if (stop_) return;
            continue;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        const bool skip = job.afterGroup && failedGroups_.count(job.group) > 0;
        lock.unlock();
        bool ok = false;
        if (!skip) {
            try {
                ok = Perform(job);
            } catch (...) {  // out of memory, say: the file is not written, the thread goes on
                Log::Warning("[PngFileWriter] " + job.path.string() + " not written");
            }
        }
        lock.lock();
        busy_ = false;
        // The closing job clears its group whether written, skipped or failed, so its own failure
        // does not carry over to the group's next jobs.
        if (job.afterGroup) {
            failedGroups_.erase(job.group);
        } else if (!ok) {
            failedGroups_.insert(job.group);
        }
        if (ok) ++written_;
        // A skipped job counts as neither written nor failed.
        if (!ok && !skip) ++failures_;
        if (skip)
            Log::Warning("[PngFileWriter] " + job.path.string() +
                         " not written: a file before it failed");
        if (queue_.empty()) idle_.notify_all();
    }
}

bool PngFileWriter::Perform(const Job& job) {
    common::Error err;
    bool ok = false;
    if (job.png) {
        std::vector<uint8_t> png;
        // The format's numeric value serves as bytes per pixel. A size that does not match the
        // pixels leaves png empty, so the job fails below without reading past the buffer.
        if (job.width > 0 && job.height > 0 &&
            size_t(job.width) * size_t(job.height) * size_t(job.format) == job.pixels.size())
            png = ImageConversion::EncodePNG(job.width, job.height, job.format, job.pixels.data());
        if (png.empty()) {
            Log::Warning("[PngFileWriter] cannot encode " + job.path.string());
            return false;
        }
        ok = Files::WriteAtomic(job.path, png, &err);
    } else {
        ok = Files::WriteAtomic(job.path, job.bytes, &err);
    }
    if (!ok) Log::Warning("[PngFileWriter] cannot write " + job.path.string() + ": " + err.message);
    return ok;
}

}  // namespace engine
