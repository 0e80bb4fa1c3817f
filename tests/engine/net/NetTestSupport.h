#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "engine/core/World.h"

namespace vh::test {

// Runs frames until `done` holds or `seconds` of real time pass; the network works in real
// time while the manual clock only moves with the frames.
inline bool StepUntil(engine::World& world, const std::function<bool()>& done, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        world.Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Frames for a stretch of real time (to show that nothing more arrives).
inline void StepFor(engine::World& world, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        world.Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline std::string ReadSmallFile(const char* path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace vh::test
