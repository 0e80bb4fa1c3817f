#pragma once

// The session hub in a world on a manual clock, against the match server on loopback. The
// clock stands still unless a test moves it: Pump steps frames of no time while real time
// passes, so that the connection's threads can work.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "msg_ingame.pb.h"
#include "msg_system.pb.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/proto/MessageCodec.h"
#include "servers/match/MatchServer.h"
#include "tests/support/WorldFixture.h"

namespace hubtest {

namespace sys = proto::msg_system;
namespace ingame = proto::msg_ingame;
using Bytes = std::vector<uint8_t>;

inline std::string Encode(const google::protobuf::Message& m) {
    std::string out;
    EXPECT_TRUE(MessageCodec::Encode(m, out));
    return out;
}

inline sys::MachineStatus Machine(sys::MachineStatusCode code, const std::string& owner = "") {
    sys::MachineStatus m;
    m.set_status(code);
    if (!owner.empty()) m.set_owner(owner);
    return m;
}

// Records what its handler gets.
struct Listener {
    void OnEvent(MultiEvent e, const std::any& data) {
        seen.push_back(e);
        payloads.push_back(data);
        if (then) then(e, data);
    }
    void Other(MultiEvent e, const std::any&) { other.push_back(e); }
    EventDelegate Handler() { return EventDelegate(this, &Listener::OnEvent); }
    size_t Count(MultiEvent e) const {
        return static_cast<size_t>(std::count(seen.begin(), seen.end(), e));
    }
    std::vector<MultiEvent> seen, other;
    std::vector<std::any> payloads;
    std::function<void(MultiEvent, const std::any&)> then;
};

class HubTest : public vh::test::WorldTest {
protected:
    explicit HubTest(match::MatchServer::Options options = {.stepSeconds = 0}) : server(options) {}

    void SetUp() override {
        WorldTest::SetUp();
        hub = engine::GameObject::Create("MultiplayerManager")->AddComponent<MultiplayerManager>();
        ASSERT_TRUE(server.ok());
    }

    // Frames of no game time until `done` (none when it holds already), at most 5 s of real
    // time.
    bool Pump(const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            world().Step(1, 0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Real time for the wire, frames of no game time meanwhile.
    void PumpFor(std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            world().Step(1, 0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Connects through the lobby's answer and takes CONNECTION_SUCCESS; the server's id of the
    // connection.
    int Connect(const std::string& token = "R1:a") {
        Listener l;
        hub->addListeners(l.Handler(), {MultiEvent::CONNECTION_SUCCESS});
        const int before = server.accepted();
        hub->onLoobyResult({"127.0.0.1", server.port(), token, 0});
        EXPECT_TRUE(Pump([&] { return l.Count(MultiEvent::CONNECTION_SUCCESS) == 1; }));
        hub->removeListener(l.Handler());
        EXPECT_TRUE(server.WaitForAccepted(before + 1));
        return server.latestConnection();
    }
    // Connects and logs in; the server's id of the connection.
    int LogIn(const std::string& token = "R1:a") {
        const int id = Connect(token);
        hub->sendLogin("DV", 7);
        EXPECT_TRUE(Pump([&] { return !hub->playerId.empty(); }));
        return id;
    }
    // Frames the hub sent on a connection, pings left out (the pinger sends on its own).
    std::vector<match::Frame> Sent(int connection) const {
        std::vector<match::Frame> out;
        for (auto& f : server.ReceivedFrom(connection))
            if (!(f.group == 1 && f.command == 1)) out.push_back(f);
        return out;
    }
    // What the emulation thread does each turn before it asks for a frame.
    std::shared_ptr<const FrameInfo> Take(int frame) {
        hub->CorvaneUpdate();
        return hub->getAvailableFrame(frame);
    }

    match::MatchServer server;
    MultiplayerManager* hub = nullptr;
};

}  // namespace hubtest
