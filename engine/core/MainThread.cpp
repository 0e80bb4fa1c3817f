/*
 * Collects actions from any thread under a mutex and runs them in batches when Drain is called. An
 * atomic count mirrors the queue length, so Pending and an idle Drain take no lock.
 */
#include "engine/core/MainThread.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
std::atomic<size_t> g_pending{0};
// Starts as the thread that initialises this static; BindToCurrentThread changes it.
std::atomic<std::thread::id> g_main{std::this_thread::get_id()};
}  // namespace

void MainThread::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(action));
    g_pending.store(g_queue.size());
}

bool MainThread::IsMainThread() {
    return std::this_thread::get_id() == g_main.load();
}

size_t MainThread::Pending() {
    return g_pending.load();
}

void MainThread::Drain() {
    if (g_pending.load() == 0) return;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        // Swapping the queue out lets actions run without the lock, so they can call Post without
        // deadlocking.
        batch.swap(g_queue);
        g_pending.store(0);
    }
    for (auto& action : batch) {
        // Caught per action, so one failure doesn't drop the rest of the batch.
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error(std::string("main-thread action failed: ") + e.what());
        } catch (...) {
            Log::Error("main-thread action failed");
        }
    }
}

void MainThread::Clear() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
    g_pending.store(0);
}

void MainThread::BindToCurrentThread() {
    g_main.store(std::this_thread::get_id());
}

}  // namespace engine
