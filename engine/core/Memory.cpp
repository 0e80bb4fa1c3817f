/*
 * Provides pooled storage for components, a heap trim that counts its runs, and a register of
 * worker threads. Component sizes are rounded up to a class, and each class first reuses freed
 * blocks, then carves new ones from its current slab. The slabs and the thread list each have
 * their own mutex.
 */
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
    // Destroying a thread that is still joinable would terminate the process.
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

// ---- component slabs

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VH_COMPONENT_SLABS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VH_COMPONENT_SLABS 0
#endif
#endif
#ifndef VH_COMPONENT_SLABS
#define VH_COMPONENT_SLABS 1
#endif

namespace {
constexpr std::size_t kGrain = 16;      // block sizes are multiples of this
constexpr std::size_t kLargest = 1024;  // larger components are ordinary allocations
constexpr std::size_t kSlabBytes = 64 * 1024;

// The link is stored inside the freed block itself, so the free lists need no extra memory.
struct FreeBlock {
    FreeBlock* next;
};

struct Slabs {
    std::mutex mutex;
    // Indexed by size class; entry 0 stays unused because size 0 takes the ordinary allocation.
    FreeBlock* free[kLargest / kGrain + 1] = {};
    // The slab being carved for each size: next block and its end.
    char* cursor[kLargest / kGrain + 1] = {};
    char* end[kLargest / kGrain + 1] = {};
    std::vector<void*> slabs;  // kept for the process's life
};
Slabs& S() {
    static Slabs* s = new Slabs();  // never destroyed: components may outlive static objects
    return *s;
}
}  // namespace

void* detail::AllocateComponent(std::size_t size) {
    if (!VH_COMPONENT_SLABS || size == 0 || size > kLargest) return ::operator new(size);
    // Rounds up: 40 bytes give class 3, a block of 48.
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    const std::size_t block = cls * kGrain;
    Slabs& s = S();
    std::lock_guard lock(s.mutex);
    if (FreeBlock* b = s.free[cls]) {
        s.free[cls] = b->next;
        return b;
    }
    if (s.cursor[cls] == nullptr || s.cursor[cls] + block > s.end[cls]) {
        char* slab = static_cast<char*>(::operator new(kSlabBytes));
        s.slabs.push_back(slab);
        s.cursor[cls] = slab;
        // The end is cut to whole blocks. For 48-byte blocks, 1365 fit and the last 16 bytes of
        // the slab stay unused.
        s.end[cls] = slab + (kSlabBytes / block) * block;
    }
    void* p = s.cursor[cls];
    s.cursor[cls] += block;
    return p;
}

// The size must be the one passed to AllocateComponent, as it alone decides between the heap and a
// free list, and which list.
void detail::FreeComponent(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!VH_COMPONENT_SLABS || size == 0 || size > kLargest) {
        ::operator delete(p);
        return;
    }
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    Slabs& s = S();
    std::lock_guard lock(s.mutex);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = s.free[cls];
    s.free[cls] = b;
}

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
        // An exception leaving a thread's function would terminate the process.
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
        // The list is taken out so that joining happens without the lock; a running job may then
        // still call Start or Count. Threads started meanwhile go to the new list and are not
        // joined by this call.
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
