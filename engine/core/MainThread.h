#pragma once

#include <functional>

namespace engine {

// Work handed to the main thread from any thread; run at the start of the next frame, in the
// order posted. An action posted while the queue runs waits for the next frame.
class MainThread {
public:
    static void Post(std::function<void()> action);
    static bool IsMainThread();
    static size_t Pending();
    // Called by the frame loop.
    static void Drain();
    static void Clear();
    static void BindToCurrentThread();
};

}  // namespace engine
