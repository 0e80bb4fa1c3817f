/*
 * Runs handed-over functions one at a time, in order, on a single thread that starts with the
 * first of them. Callers queue work under one mutex and signal wake_; the loop takes it out, runs
 * it unlocked and signals idle_ when nothing is left. A run delayed by frames first counts down on
 * the main thread's queue, then joins the same queue.
 */
#include "platform/sdk/SdkThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace platform::sdk {

namespace {

// One worker, joined when the process ends.
class Worker {
public:
    // Work still queued is dropped: Loop looks at stopping_ before it takes the next item, so the
    // join waits only for the one running.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Run(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(work));
        if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        wake_.notify_all();
    }

    void WaitIdle() {
        std::unique_lock lock(mutex_);
        // busy_ counts too, as the queue is already empty while the last item runs.
        idle_.wait(lock, [this] { return (queue_.empty() && !busy_) || stopping_; });
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            auto work = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            // Unlocked, so that the work can itself call Run.
            lock.unlock();
            try {
                work();
            } catch (...) {
                engine::Log::Error("[SdkThread] an answer failed");
            }
            lock.lock();
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
        idle_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

// For 2 frames it posts itself twice, and the second post hands the work over; 0 or less does so
// at once.
void CountDown(int frames, std::function<void()> work) {
    if (frames <= 0) {
        SdkThread::Run(std::move(work));
        return;
    }
    engine::MainThread::Post(
        [frames, work = std::move(work)]() mutable { CountDown(frames - 1, std::move(work)); });
}

}  // namespace

void SdkThread::Run(std::function<void()> work) {
    TheWorker().Run(std::move(work));
}

void SdkThread::WaitIdle() {
    TheWorker().WaitIdle();
}

void SdkThread::RunAfterFrames(int frames, std::function<void()> work) {
    CountDown(frames, std::move(work));
}

}  // namespace platform::sdk
