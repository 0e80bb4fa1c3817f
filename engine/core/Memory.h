#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

// The engine's memory collector. Native code has no garbage to trace, so a full collection
// hands the allocator's free pages back to the system and counts itself. Safe on any thread.
class GC {
public:
    static void Collect();
    static uint64_t CollectionCount();
};

// Worker threads started for engine-side jobs (a collection after a scene unload, for one).
// Each is recorded and joined by JoinAll, which the world runs as it shuts down (and which
// runs at process exit at the latest). A job that throws ends its thread quietly.
// Storage of components: blocks of one size come from shared slabs in the order they are
// asked for, so the components a scene builds lie together and the frame loop walks them
// through memory in step. Freed blocks are reused for later components of the size. Any
// thread; under the address and thread sanitizers every block is an ordinary allocation.
namespace detail {
void* AllocateComponent(std::size_t size);
void FreeComponent(void* p, std::size_t size) noexcept;
}  // namespace detail

class WorkerThreads {
public:
    static void Start(std::function<void()> job);
    static void JoinAll();
    // Threads started and not joined yet (finished ones included).
    static size_t Count();
};

}  // namespace engine
