/*
 * Gives engine tests a throwaway data folder, captured log lines and a world on a manual clock.
 * SetUp points the file layer at the new folder before it builds the world, and TearDown destroys
 * the world before that folder goes. The stepping helpers take their time limit from the steady
 * clock and sleep between frames, so other threads get real time to work.
 */
#include "tests/support/WorldFixture.h"

#include <unistd.h>
#include <atomic>
#include <random>
#include <thread>

#include "engine/core/MainThread.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"

namespace vh::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("vh-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
                        "-" + std::to_string(rd() % 100000));
        std::error_code ec;
        // A name that is already taken makes create_directory return false, and the loop tries the
        // next; the process id and the counter keep names apart between and within running
        // processes.
        if (std::filesystem::create_directory(path_, ec)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    // The sink holds `this`, so the destructor has to unset it before lines_ goes away.
    engine::Log::SetSink(
        [this](engine::Log::Level, std::string_view m) { lines_.emplace_back(m); });
}
LogCapture::~LogCapture() {
    engine::Log::SetSink(nullptr);
}
bool LogCapture::Contains(const std::string& text) const {
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

bool StepUntil(engine::World& world, const std::function<bool()>& done, double seconds,
               std::chrono::milliseconds pause) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // `done` is asked before the time limit, so a condition that already holds succeeds
        // without a frame.
        if (std::chrono::steady_clock::now() > end) return false;
        world.Step(1);
        std::this_thread::sleep_for(pause);
    }
    return true;
}

void StepFor(engine::World& world, double seconds, std::chrono::milliseconds pause) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        world.Step(1);
        std::this_thread::sleep_for(pause);
    }
}

void WorldTest::SetUp() {
    data_ = std::make_unique<TempDir>();
    engine::Files::SetDataPath(data_->path());
    engine::Application::ResetForTesting();
    engine::Resources::ClearOverrides();
    engine::ClearLocalUtcOffsetOverride();
    engine::MainThread::Clear();
    world_ = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
    engine::AttachPrefsAutosave(*world_);
}

void WorldTest::TearDown() {
    world_.reset();
    engine::Resources::ClearOverrides();
    data_.reset();
}

void WorldTest::RestartWorld() {
    // The old world goes before the preferences are opened again, and the new one is built over
    // the same data_ folder.
    world_.reset();
    engine::Prefs::Open(data_->path() / "prefs.json");
    world_ = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
    engine::AttachPrefsAutosave(*world_);
}

}  // namespace vh::test
