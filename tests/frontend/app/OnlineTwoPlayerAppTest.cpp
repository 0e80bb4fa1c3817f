// Two headless apps with the development setting that offers online rooms, against the local
// backend's lobby and a match server on loopback: the first creates a room from the start
// dialog's two-player button, the second finds it by its code; both play.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/io/Files.h"
#include "servers/backend/StudioBackend.h"
#include "servers/match/MatchServer.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kEnv =
    "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy VARNHOLD_LOG=info "
    "VARNHOLD_HOST_ADDRESSES=127.0.0.1 ";
const char* kGameKey = "0f8e2d4c-6b5a-4978-8a1b-2c3d4e5f6a7b";

// Start, two players, online; then the menu's buttons (quick join, create, join).
const char* kToOnlineMenu = "enter@60,downArrow@120,enter@160,enter@230";

void WriteSettings(const fs::path& dir, const std::string& backend) {
    nlohmann::ordered_json j;
    j["gameKey"] = kGameKey;
    j["corvaneBackendHost"] = backend;
    j["corvaneStorageHost"] = backend;
    j["corvaneLoopbackHttp"] = "1";
    j["multiplayerOnlineRooms"] = "1";
    ASSERT_TRUE(engine::Files::WriteAtomic(dir / "settings.json", j.dump()));
}

}  // namespace

TEST(OnlineTwoPlayerAppTest, OneCreatesARoomTheOtherFindsItByItsCodeAndBothPlay) {
    vh::servers::StudioBackend backend;
    backend.SetGameKey(kGameKey);
    match::MatchServer server;
    ASSERT_TRUE(server.ok());
    backend.lobby().SetMatchServer("127.0.0.1", server.port());
    vh::test::TempDir hostData, guestData;
    WriteSettings(hostData.path(), backend.baseUrl());
    WriteSettings(guestData.path(), backend.baseUrl());
    const fs::path shots = TWO_PLAYER_SCREENSHOT_DIR;
    fs::create_directories(shots);

    auto host = std::async(std::launch::async, [&] {
        return vh::test::Shell(kEnv + TWO_PLAYER_APP + " --headless --scene MainMenu --data " +
                               hostData.path().string() + " --frames 1300 --keys " + kToOnlineMenu +
                               ",downArrow@300,enter@340 --screenshot " +
                               (shots / "online_host_playing.png").string());
    });
    std::string room;
    for (int i = 0; i < 200 && room.empty(); ++i) {
        for (const auto& r : backend.lobby().Rooms())
            if (server.Room(r.code) && server.Room(r.code)->seated == 1) room = r.code;
        std::this_thread::sleep_for(50ms);
    }
    if (room.empty()) FAIL() << "no room of the host's:\n" << host.get().output;

    // Down twice to "Join a room", up to the code field, Enter to edit it, the code (any case),
    // Enter, down to OK.
    std::string keys =
        std::string(kToOnlineMenu) + ",downArrow@300,downArrow@330,enter@370,upArrow@440,enter@450";
    int frame = 460;
    for (char c : room) {
        keys +=
            "," + std::string(1, static_cast<char>(std::tolower(c))) + "@" + std::to_string(frame);
        frame += 5;
    }
    keys += ",enter@495,downArrow@505,enter@530";
    const auto guest =
        vh::test::Shell(kEnv + TWO_PLAYER_APP + " --headless --scene MainMenu --data " +
                        guestData.path().string() + " --frames 900 --keys " + keys +
                        " --screenshot " + (shots / "online_guest_playing.png").string());
    const auto hosted = host.get();
    ASSERT_EQ(hosted.code, 0) << hosted.output;
    ASSERT_EQ(guest.code, 0) << guest.output;
    for (const auto* run : {&hosted, &guest})
        EXPECT_NE(run->output.find("scene loaded: Game"), std::string::npos) << run->output;
    auto info = server.Room(room);
    ASSERT_TRUE(info);
    EXPECT_GE(info->starts, 1) << "the room started";
    EXPECT_GT(info->steps, 60u) << "and both played";
}
