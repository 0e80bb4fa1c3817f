// The real app joining a room of the match server (--online, as the room dialogs will), with a
// scripted partner in the other seat: online play with its signal icon, and the disconnect
// look after the connection drops. Screenshots go to ONLINE_SCREENSHOT_DIR.
#include <filesystem>
#include <future>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "servers/match/SeatClient.h"
#include "tests/multiplayer/lockstep/LockstepFixture.h"
#include "tests/support/Shell.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const char* kHeadless = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ";

class OnlineAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        ASSERT_TRUE(fs::create_directories(shots) || fs::is_directory(shots));
        ASSERT_TRUE(partner.Login("R1:partner"));
    }
    // Runs the app in the room for `frames` frames with a screenshot of the last; the partner
    // answers the room's readiness meanwhile, and `during` runs beside the app.
    vh::test::ShellRun RunApp(int frames, const fs::path& shot,
                              const std::function<void()>& during = {}) {
        auto run = std::async(std::launch::async, [&] {
            return vh::test::Shell(std::string(kHeadless) + ONLINE_APP +
                                   " --headless --scene MainMenu --data " + dir.path().string() +
                                   " --frames " + std::to_string(frames) +
                                   " --online 127.0.0.1:" + std::to_string(server.port()) +
                                   " --online-token R1:app --screenshot " + shot.string());
        });
        if (partner.WaitFor(1, 2, 1, 30s)) partner.SendReady();
        if (during) during();
        return run.get();
    }
    match::RoomInfo Room() { return server.Room("R1").value_or(match::RoomInfo{}); }
    // Pixels of a box of the picture (x, y from the top left) that are clearly green.
    static int GreenPixels(const fs::path& png, int x0, int y0, int w, int h) {
        auto bytes = engine::Files::ReadAll(png);
        auto img = bytes ? engine::ImageConversion::Decode(*bytes) : std::nullopt;
        if (!img) return -1;
        const int bpp = img->format == engine::TextureFormat::RGBA32 ? 4 : 3;
        int n = 0;
        // Rows are stored bottom-up.
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const size_t row = static_cast<size_t>(img->height - 1 - y);
                const uint8_t* p = &img->pixels[(row * img->width + x) * bpp];
                n += p[1] > p[0] + 40 && p[1] > p[2] + 20;
            }
        return n;
    }

    vh::test::TempDir dir;
    const fs::path shots = ONLINE_SCREENSHOT_DIR;
    match::MatchServer server;
    match::SeatClient partner{server.port()};
};

}  // namespace

TEST_F(OnlineAppTest, OnlinePlayShowsTheGameWithItsSignalIcon) {
    const fs::path shot = shots / "online_play.png";
    fs::remove(shot);
    const auto r = RunApp(420, shot);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Room().starts, 1) << "the room started";
    EXPECT_GT(partner.Count(0, 0), 100u) << "and stepped";
    ASSERT_TRUE(fs::exists(shot));
    // The icon left of the pause button: the level's bars, lit green.
    EXPECT_GT(GreenPixels(shot, 1110 - 36, 70 - 36, 72, 72), 40);
}

TEST_F(OnlineAppTest, ALostConnectionShowsTheDisconnectLook) {
    const fs::path shot = shots / "online_disconnected.png";
    fs::remove(shot);
    const auto r = RunApp(480, shot, [&] {
        ASSERT_TRUE(server.WaitUntil([&] { return Room().steps > 90; }, 60s));
        server.Close(server.ConnectionOf(Room().playerIds[1]));
    });
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_EQ(Room().seated, 1) << "nobody pressed retry";
    ASSERT_TRUE(partner.WaitFor(1, 5)) << "the partner saw the app leave";
}
