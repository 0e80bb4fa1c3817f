#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace vh::test {

// A fresh, empty folder that is removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

private:
    std::filesystem::path path_;
};

// Captures engine log lines for a test.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(const std::string& text) const;

private:
    std::vector<std::string> lines_;
};

// Runs frames until `done` holds or `seconds` of real time pass, sleeping `pause` after each
// frame: threads (the network, the core) move in real time while the manual clock moves only
// with the frames.
bool StepUntil(engine::World& world, const std::function<bool()>& done, double seconds = 5,
               std::chrono::milliseconds pause = std::chrono::milliseconds(1));
// Frames for a stretch of real time (to show that nothing more arrives).
void StepFor(engine::World& world, double seconds,
             std::chrono::milliseconds pause = std::chrono::milliseconds(2));

// Each test gets a new data directory (with an empty preference store), device facts reset,
// no resource overrides, and a world on a manual clock.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    engine::World& world() { return *world_; }
    void Step(int frames = 1) { world_->Step(frames); }
    void Advance(double seconds) { world_->Advance(seconds); }
    // Starts a new world over the same data directory, as a restarted app would.
    void RestartWorld();

    std::unique_ptr<TempDir> data_;
    std::unique_ptr<engine::World> world_;
};

}  // namespace vh::test
