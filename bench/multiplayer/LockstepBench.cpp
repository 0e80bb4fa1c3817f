// Lockstep delay on loopback: from a pad change sent to the match server to the server's
// step carrying it leaving the receiving hub's frame buffer. The server steps as soon as the
// change is in (no wait for its next 1/60 s beat). Target: under 2 ms median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "multiplayer/MultiplayerManager.h"
#include "servers/match/MatchServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Frames of the world until `done`, at most 5 s.
bool Pump(engine::World& world, const std::function<bool()>& done) {
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (Clock::now() > until) return false;
        world.Step(1, 0.0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void BM_LockstepDelay(benchmark::State& state) {
    match::MatchServer server({.stepSeconds = 0});
    engine::World world(std::make_unique<engine::ManualClock>());
    MultiplayerManager* hubs[2];
    for (int i = 0; i < 2; ++i) {
        hubs[i] = engine::GameObject::Create("Hub")->AddComponent<MultiplayerManager>();
        hubs[i]->onLoobyResult({"127.0.0.1", server.port(), i ? "R1:b" : "R1:a", 0});
        if (!Pump(world, [&] { return hubs[i]->connection().state() == NetworkStatus::CONNECTED; }))
            return state.SkipWithError("no connection");
        hubs[i]->sendLogin("DV", 1);
        if (!Pump(world, [&] { return !hubs[i]->playerId.empty(); }))
            return state.SkipWithError("no login");
    }
    for (auto* hub : hubs) hub->sendReady();
    MultiplayerManager& a = *hubs[0];
    MultiplayerManager& b = *hubs[1];
    // B's emulation side takes frame 0 with the START.
    if (!Pump(world, [&] {
            b.CorvaneUpdate();
            return b.getAvailableFrame(0) != nullptr;
        }))
        return state.SkipWithError("no START");

    std::vector<double> micros;
    int frame = 1;
    size_t inputs = 0;
    std::vector<uint8_t> pads(13, 0);
    for (auto _ : state) {
        pads[frame % 13] ^= 1;  // always a change
        const auto t0 = Clock::now();
        a.sendInput(pads);
        ++inputs;
        server.WaitUntil([&] {
            size_t n = 0;
            for (const auto& f : server.Received()) n += f.group == 0 && f.command == 3;
            return n >= inputs;
        });
        server.Step();
        std::shared_ptr<const FrameInfo> info;
        while (!info) {
            b.CorvaneUpdate();
            info = b.getAvailableFrame(frame);
        }
        const auto t1 = Clock::now();
        if (!info->input1 || *info->input1 != pads) return state.SkipWithError("wrong step");
        ++frame;
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        micros.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    }
}
BENCHMARK(BM_LockstepDelay)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
