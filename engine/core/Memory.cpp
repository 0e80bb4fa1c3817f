#include "engine/core/Memory.h"

#include <malloc.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_collections{0};

struct Workers {
    std::mutex mutex;
    std::vector<std::thread> threads;
    ~Workers() {
        for (auto& t : threads)
            if (t.joinable()) t.join();
    }
};
Workers& W() {
    static Workers w;
    return w;
}
}  // namespace

void GC::Collect() {
    malloc_trim(0);
    g_collections.fetch_add(1, std::memory_order_relaxed);
}

uint64_t GC::CollectionCount() {
    return g_collections.load(std::memory_order_relaxed);
}

void WorkerThreads::Start(std::function<void()> job) {
    std::lock_guard lock(W().mutex);
    W().threads.emplace_back([job = std::move(job)] {
        try {
            if (job) job();
        } catch (...) {
            Log::Error("a worker thread's job failed");
        }
    });
}

void WorkerThreads::JoinAll() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(W().mutex);
        threads.swap(W().threads);
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

size_t WorkerThreads::Count() {
    std::lock_guard lock(W().mutex);
    return W().threads.size();
}

}  // namespace engine
