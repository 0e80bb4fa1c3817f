#pragma once

#include <functional>

namespace platform::sdk {

// The thread the outside-service stand-ins answer on, as the real SDKs call back from threads
// of their own. Work runs in the order handed over. Callers that touch the app's state from an
// answer move it to the main thread themselves (engine::MainThread::Post).
class SdkThread {
public:
    // Runs `work` on the SDK thread, started on first use. Any thread.
    static void Run(std::function<void()> work);
    // Waits until everything handed over so far has run (tests step frames in between).
    static void WaitIdle();
    // Runs `work` on the SDK thread after `frames` more frames of the main thread's queue
    // (engine::MainThread), as an answer that comes "a few frames later". Main thread.
    static void RunAfterFrames(int frames, std::function<void()> work);
};

}  // namespace platform::sdk
