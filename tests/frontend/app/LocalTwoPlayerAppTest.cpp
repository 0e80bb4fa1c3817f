// Two headless apps, each with its own data folder, on loopback: the first hosts a
// local-network game from the start dialog's two-player button, the second types the code the
// first shows and joins; each moves its own player and both screens show both moves. When the
// host quits, the guest shows the disconnect look. Screenshots go to TWO_PLAYER_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The device has only the loopback address and the core's client reaches nothing else.
const std::string kEnv =
    "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy VARNHOLD_LOG=info "
    "VARNHOLD_HOST_ADDRESSES=127.0.0.1 MORVATH_LAN_LOOPBACK_ONLY=1 ";
// 127.0.0.1 in base 36.
const char* kCode = "z8kflt";

// Main menu Start, down to two players, open the menu; the host presses "Host a game".
const char* kToMenu = "enter@60,downArrow@120,enter@160";

struct Picture {
    int width = 0, height = 0, bpp = 0;
    std::vector<uint8_t> pixels;  // rows bottom-up
    const uint8_t* At(int x, int y) const {
        const size_t row = static_cast<size_t>(height - 1 - y);
        return &pixels[(row * width + x) * bpp];
    }
};

std::optional<Picture> Load(const fs::path& png) {
    auto bytes = engine::Files::ReadAll(png);
    auto img = bytes ? engine::ImageConversion::Decode(*bytes) : std::nullopt;
    if (!img) return std::nullopt;
    return Picture{img->width, img->height, img->format == engine::TextureFormat::RGBA32 ? 4 : 3,
                   img->pixels};
}

// The mean x of the pixels of the players' row that pass the test; -1 for none.
template <class F>
double MeanX(const Picture& p, F&& is) {
    double sum = 0;
    int n = 0;
    for (int y = 320; y < 400; ++y)
        for (int x = 158; x < 1122; ++x) {
            const uint8_t* c = p.At(x, y);
            if (is(c[0], c[1], c[2])) {
                sum += x;
                ++n;
            }
        }
    return n > 20 ? sum / n : -1;
}

// Player 1 is green, player 2 orange (also under the dialogs' dimming).
double Player1(const Picture& p) {
    return MeanX(p, [](int r, int g, int b) { return g > 12 && g > r * 1.4 && g > b * 1.4; });
}
double Player2(const Picture& p) {
    return MeanX(p, [](int r, int g, int b) { return r > 12 && r > g * 1.25 && r > b * 1.8; });
}

}  // namespace

TEST(LocalTwoPlayerAppTest, OneHostsTheOtherJoinsWithTheCodeAndBothPlayTheSameGame) {
    vh::test::TempDir hostData, guestData;
    const fs::path shots = TWO_PLAYER_SCREENSHOT_DIR;
    fs::create_directories(shots);
    const fs::path hostShot = shots / "local_host_playing.png";
    const fs::path guestShot = shots / "local_guest_disconnected.png";
    fs::remove(hostShot);
    fs::remove(guestShot);

    // The host holds left for its player 1, then quits (its run ends).
    auto host = std::async(std::launch::async, [&] {
        return vh::test::Shell(kEnv + TWO_PLAYER_APP + " --headless --scene MainMenu --data " +
                               hostData.path().string() + " --frames 1100 --keys " + kToMenu +
                               ",enter@230,leftArrow@760-840 --screenshot " + hostShot.string());
    });
    std::this_thread::sleep_for(1s);
    // The guest joins: down to "Join a game", up to the code field, Enter to edit it, the code,
    // Enter, down to OK; then holds right for its player 2.
    std::string keys = std::string(kToMenu) + ",downArrow@220,enter@260,upArrow@330,enter@340";
    int frame = 350;
    for (const char* c = kCode; *c; ++c, frame += 5)
        keys += "," + std::string(1, *c) + "@" + std::to_string(frame);
    keys += ",enter@385,downArrow@395,enter@420,rightArrow@700-780";
    const auto guest = vh::test::Shell(
        kEnv + TWO_PLAYER_APP + " --headless --scene MainMenu --data " + guestData.path().string() +
        " --frames 1400 --keys " + keys + " --screenshot " + guestShot.string());
    const auto hosted = host.get();
    ASSERT_EQ(hosted.code, 0) << hosted.output;
    ASSERT_EQ(guest.code, 0) << guest.output;
    for (const auto* run : {&hosted, &guest}) {
        EXPECT_NE(run->output.find("OpenDialog: DiaLogCreateJoinHost"), std::string::npos);
        EXPECT_NE(run->output.find("scene loaded: Game"), std::string::npos) << run->output;
    }

    auto hostPic = Load(hostShot);
    auto guestPic = Load(guestShot);
    ASSERT_TRUE(hostPic && guestPic);
    // Both players moved on both screens: the host's pad moved player 1 on the guest's screen
    // and the guest's pad player 2 on the host's, to the same places.
    const double p1Host = Player1(*hostPic), p1Guest = Player1(*guestPic);
    const double p2Host = Player2(*hostPic), p2Guest = Player2(*guestPic);
    EXPECT_GT(p1Host, 0);
    EXPECT_LT(p1Host, 300) << "player 1 went left from the middle";
    EXPECT_GT(p2Host, 980) << "player 2 went right from the middle";
    EXPECT_NEAR(p1Guest, p1Host, 3);
    EXPECT_NEAR(p2Guest, p2Host, 3);

    // The guest, left alone, shows the disconnect look: the dialog's two buttons (quit, try
    // again) over the game.
    auto isButton = [](const uint8_t* c) { return c[2] > 180 && c[0] < 100; };
    EXPECT_TRUE(isButton(guestPic->At(420, 480))) << "quit";
    EXPECT_TRUE(isButton(guestPic->At(664, 480))) << "try again";
    EXPECT_FALSE(isButton(hostPic->At(420, 480)));
}
