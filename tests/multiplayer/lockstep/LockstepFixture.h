#pragma once

// Two players of one room in one process: two session hubs, each with its session host and
// online emulation thread over a deterministic machine, against the match server on loopback.
// Each machine keeps a journal of the state it reached after every frame, keyed by its own
// frame counter (part of its state), so two machines that ran the same frames with the same
// inputs have the same journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "emulation/session/CorvaneManager.h"
#include "emulation/session/Emulator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/StringFormat.h"
#include "msg_system.pb.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/proto/MessageCodec.h"
#include "scenes/FrameworkManagers.h"
#include "servers/match/MatchServer.h"
#include "tests/support/WorldFixture.h"

namespace lockstep {

using Journal = std::map<uint32_t, uint64_t>;  // frame counter before a frame -> state after it

// The first frame two journals disagree on, among the frames both ran; none when they agree.
inline std::optional<uint32_t> FirstDesync(const Journal& a, const Journal& b) {
    for (const auto& [frame, hash] : a) {
        auto it = b.find(frame);
        if (it != b.end() && it->second != hash) return frame;
    }
    return std::nullopt;
}

// A machine whose whole state is a hash chain over every frame's pads and its frame counter;
// the pads are not part of the state, as on the real core.
class DeterministicMachine : public Emulator {
public:
    struct Record {
        std::mutex mutex;
        Journal journal;
        std::vector<std::string> distinctPads;  // every pad array a frame ran with
        std::optional<uint32_t> loadedAt;       // frame counter of the state loaded last
    };
    explicit DeterministicMachine(std::shared_ptr<Record> record) : record_(std::move(record)) {}

    void Init() override {}
    bool StartGame(const std::vector<uint8_t>&, int) override { return true; }
    void Update() override {}
    void UpdateInMicro(int) override {
        uint64_t h = hash_ ^ (uint64_t{frame_} << 32);
        for (uint8_t b : p1_) h = (h ^ b) * 1099511628211ull;
        for (uint8_t b : p2_) h = (h ^ (b + 0x40u)) * 1099511628211ull;
        std::lock_guard lock(record_->mutex);
        hash_ = h;
        record_->journal[frame_] = hash_;
        ++frame_;
        for (const auto* pads : {&p1_, &p2_}) {
            std::string s(pads->begin(), pads->end());
            if (std::find(record_->distinctPads.begin(), record_->distinctPads.end(), s) ==
                record_->distinctPads.end())
                record_->distinctPads.push_back(s);
        }
    }
    void Render() override {}
    void Destroyed() override {}
    void OnPause() override {}
    void OnResume() override {}
    void OnEnterBackGround() override {}
    void OnEnterForeGround() override {}
    void UpdateSoundContext(bool) override {}
    void EnableSound(bool) override {}
    bool SaveGame(const std::string&) override { return false; }
    bool LoadGame(const std::string&, int) override { return false; }
    std::optional<std::vector<uint8_t>> GetGameState(bool) override {
        std::vector<uint8_t> s(12);
        std::memcpy(s.data(), &hash_, 8);
        std::memcpy(s.data() + 8, &frame_, 4);
        return s;
    }
    bool SetGameState(const std::vector<uint8_t>& s, bool) override {
        if (s.size() != 12) return false;
        std::memcpy(&hash_, s.data(), 8);
        std::memcpy(&frame_, s.data() + 8, 4);
        std::lock_guard lock(record_->mutex);
        record_->loadedAt = frame_;
        return true;
    }
    void UpdateInput(const uint8_t*, const uint8_t*) override {}
    void UpdateInputP1(std::span<const uint8_t> key) override { Copy(key, p1_); }
    void UpdateInputP2(std::span<const uint8_t> key) override { Copy(key, p2_); }
    int GetValueAt(uint32_t, bool, bool) override { return static_cast<int>(frame_); }
    int GetByteAt(uint32_t) override { return 0; }
    const std::vector<uint8_t>& GetFrameBuffer() override { return frame_buffer_; }

private:
    static void Copy(std::span<const uint8_t> key, std::array<uint8_t, 13>& out) {
        if (key.size() == out.size()) std::copy(key.begin(), key.end(), out.begin());
    }
    std::shared_ptr<Record> record_;
    uint64_t hash_ = 1469598103934665603ull;
    uint32_t frame_ = 0;
    std::array<uint8_t, 13> p1_{}, p2_{};
    std::vector<uint8_t> frame_buffer_;
};

// One player: a hub and its session, and what the play scene's handler would do on the
// hub's events (log in on connecting, READY when the room is ready, connect again after a
// loss).
struct Player {
    MultiplayerManager* hub = nullptr;
    CorvaneManager* host = nullptr;
    std::shared_ptr<DeterministicMachine::Record> record =
        std::make_shared<DeterministicMachine::Record>();
    int leaves = 0, losses = 0;
    std::mt19937 rng;

    void OnEvent(MultiEvent e, const std::any& data) {
        if (e == MultiEvent::CONNECTION_SUCCESS) hub->sendLogin("DV", 1);
        if (e == MultiEvent::CONNECTION_LOST) {
            ++losses;
            hub->Reconnect();
        }
        if (e == MultiEvent::PLAYER_LEAVE) ++leaves;
        if (e == MultiEvent::STATUS_CHANGED)
            if (auto* s = std::any_cast<proto::msg_system::MachineStatus>(&data);
                s && StatusCode(*s) == proto::msg_system::STATE_READY)
                hub->sendReady();
    }
    void Listen() {
        hub->addListeners(EventDelegate(this, &Player::OnEvent),
                          {MultiEvent::CONNECTION_SUCCESS, MultiEvent::CONNECTION_LOST,
                           MultiEvent::STATUS_CHANGED, MultiEvent::PLAYER_LEAVE});
    }
    Journal journal() {
        std::lock_guard lock(record->mutex);
        return record->journal;
    }
    uint32_t frames() {
        std::lock_guard lock(record->mutex);
        return record->journal.empty() ? 0 : record->journal.rbegin()->first + 1;
    }
    // A random pad change now and then (every button 0 or 1).
    void MaybeChangePads() {
        if (rng() % 6 != 0) return;
        std::vector<uint8_t> pads(13);
        for (auto& b : pads) b = rng() % 3 == 0;
        hub->sendInput(pads);
    }
};

class LockstepTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameConfigs::LoadConfig();
        GameConfigs::selectedRomName = StringFormat(GameConfigs::kChosenRomTemplate, 1);
        scenes::BuildFrameworkManagers();
        ASSERT_NE(GameManager::instance(), nullptr);
        GameManager::instance()->SetModePlay(PlayingMode::Multiplayer_Online);
        ASSERT_TRUE(server->ok());
    }
    void TearDown() override {
        world_.reset();  // the sessions end: threads joined
        CorvaneManager::emulatorFactory = nullptr;
        WorldTest::TearDown();
    }

    // The two players in room "R1", playing from START on, `framePerUpdate` frames a step.
    void StartRoom(int framePerUpdate, uint32_t seed = 7) {
        match::LoginScript script;
        script.framePerUpdate = framePerUpdate;
        server->SetLogin(script);
        for (int i = 0; i < 2; ++i) {
            Player& p = players[i];
            p.rng.seed(seed + i);
            p.hub = engine::GameObject::Create("Hub" + std::to_string(i))
                        ->AddComponent<MultiplayerManager>();
            auto record = p.record;
            CorvaneManager::emulatorFactory = [record] {
                return std::make_unique<DeterministicMachine>(record);
            };
            // Made while its hub is the registered one: its thread runs that hub's frames.
            p.host = engine::GameObject::Create("Host" + std::to_string(i))
                         ->AddComponent<CorvaneManager>();
            ASSERT_NE(dynamic_cast<CorvaneUpdateMultiPlayer*>(p.host->updater.get()), nullptr);
        }
        for (int i = 0; i < 2; ++i) {
            players[i].Listen();
            players[i].hub->onLoobyResult(
                {"127.0.0.1", server->port(), i == 0 ? "R1:a" : "R1:b", 0});
            ASSERT_TRUE(Pump([&] { return !players[i].hub->playerId.empty(); }));
        }
        ASSERT_TRUE(Pump([&] { return Room().starts == 1; })) << "START once both are ready";
    }

    match::RoomInfo Room() { return server->Room("R1").value_or(match::RoomInfo{}); }

    // Frames of the world (with random pad changes) while real time passes, until `done`.
    bool Pump(const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(20),
              bool changePads = false) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (changePads)
                for (Player& p : players)
                    if (p.hub->connection().state() == NetworkStatus::CONNECTED)
                        p.MaybeChangePads();
            Step();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Plays on with random pads until both machines ran at least `frames` frames.
    bool PlayUntil(uint32_t frames) {
        return Pump([&] { return players[0].frames() >= frames && players[1].frames() >= frames; },
                    std::chrono::seconds(30), true);
    }

    std::unique_ptr<match::MatchServer> server =
        std::make_unique<match::MatchServer>(match::MatchServer::Options{.stepSeconds = 1.0 / 240});
    Player players[2];
};

}  // namespace lockstep
