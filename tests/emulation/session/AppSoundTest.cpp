// What a player hears from the real app: SDL's disk audio driver stands in for the sound card
// and writes what the device plays (32-bit float, stereo, 48 kHz) to a file, in a window under
// xvfb-run and headless with the device asked for (VARNHOLD_AUDIO=sdl).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "emulation/play/PlayGameScene.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameManager.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

using vh::test::Shell;
using vh::test::ShellRun;

constexpr int kRate = 48000;

// Under ThreadSanitizer the app runs too slowly for the machine to keep time with the sound
// device, so what is heard is left unjudged there; the runs still check the threads.
#if defined(__SANITIZE_THREAD__)
constexpr bool kJudgeLoudness = false;
#else
constexpr bool kJudgeLoudness = true;
#endif

const char* kHeadless = "env -u DISPLAY -u WAYLAND_DISPLAY VARNHOLD_AUDIO=sdl ";
const char* kXvfb =
    "xvfb-run -a -s '-screen 0 1600x900x24' env SDL_RENDER_DRIVER=software "
    "SDL_FRAMEBUFFER_ACCELERATION=0 ASAN_OPTIONS=detect_leaks=0 ";

bool HaveXvfb() {
    return Shell("command -v xvfb-run").code == 0;
}

// A data folder where the first-run tutorial was seen (it holds the first game paused) and
// the sound setting is on or off.
void Prepare(const std::filesystem::path& dir, bool sound) {
    const std::filesystem::path mine = engine::Prefs::path();
    engine::Prefs::Open(dir / "prefs.json");
    engine::Prefs::SetInt(PlayGameScene::kTutorialDonePref, 1);
    engine::Prefs::SetInt("SoundSetting", sound ? 1 : 0);
    engine::Prefs::Save();
    engine::Prefs::Open(mine);
}

// The left channel of what the device played.
struct Heard {
    std::vector<float> left;
    float Peak(double from, double to) const {
        float p = 0;
        for (size_t i = Index(from); i < Index(to); ++i) p = std::max(p, std::fabs(left[i]));
        return p;
    }
    double Rms(double from, double to) const {
        double sum = 0;
        const size_t a = Index(from), b = Index(to);
        for (size_t i = a; i < b; ++i) sum += static_cast<double>(left[i]) * left[i];
        return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
    }
    double seconds() const { return static_cast<double>(left.size()) / kRate; }

private:
    size_t Index(double s) const {
        return std::min(left.size(), static_cast<size_t>(std::max(0.0, s) * kRate));
    }
};

Heard Play(const char* env, const std::filesystem::path& dir, const std::string& args,
           ShellRun& r) {
    const std::filesystem::path file = dir / "device.raw";
    engine::Files::Delete(file);
    r = Shell(std::string(env) + "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + file.string() + " " +
              SESSION_APP + " --data " + dir.string() + " " + args);
    Heard heard;
    auto bytes = engine::Files::ReadAll(file);
    if (!bytes) return heard;
    const size_t frames = bytes->size() / (2 * sizeof(float));
    heard.left.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        std::memcpy(&heard.left[i], bytes->data() + i * 2 * sizeof(float), sizeof(float));
    return heard;
}

TEST(AppSoundTest, TheMainMenusMusicIsHeardAtOnce) {
    struct Case {
        const char* name;
        const char* env;
        std::string args;
    };
    std::vector<Case> cases = {{"headless", kHeadless, "--headless --scene MainMenu --frames 150"}};
    if (HaveXvfb()) cases.push_back({"window", kXvfb, "--scene MainMenu --frames 150"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vh::test::TempDir dir;
        Prepare(dir.path(), true);
        ShellRun r;
        Heard heard = Play(c.env, dir.path(), c.args, r);
        ASSERT_EQ(r.code, 0) << r.output;
        ASSERT_GE(heard.seconds(), 2.0) << r.output;
        EXPECT_GT(heard.Peak(0, 2.0), 0.01f) << "the menu music within 2 s";
    }
}

TEST(AppSoundTest, InPlayTheMachinesSoundIsHeardAndTheDpadAddsItsTone) {
    vh::test::TempDir dir;
    Prepare(dir.path(), true);
    const std::string play = "--scene Game --title 1 --frames 330";
    ShellRun r;
    Heard still = Play(kHeadless, dir.path(), "--headless " + play, r);
    ASSERT_EQ(r.code, 0) << r.output;
    Heard held = Play(kHeadless, dir.path(), "--headless " + play + " --keys rightArrow@1-330", r);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_GE(still.seconds(), 5.0);
    ASSERT_GE(held.seconds(), 5.0);
    if (kJudgeLoudness) {
        EXPECT_GT(still.Peak(1.0, 5.0), 0.01f) << "the title's tune";
        // The held d-pad sounds the machine's second channel over the tune.
        EXPECT_GT(held.Rms(2.0, 5.0), 1.15 * still.Rms(2.0, 5.0));
    }

    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/deps installs it)";
    Heard window = Play(kXvfb, dir.path(), play + " --keys rightArrow@1-330", r);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("app: window"), std::string::npos) << r.output;
    if (kJudgeLoudness) {
        EXPECT_GT(window.Peak(1.0, 5.0), 0.01f);
    }
}

TEST(AppSoundTest, WithTheSoundSettingOffEverySampleIsZero) {
    vh::test::TempDir dir;
    Prepare(dir.path(), false);
    for (const std::string args : {"--headless --frames 150",
                                   "--headless --scene Game --title 1 --frames 240 --keys "
                                   "rightArrow@1-240,k@30-60,k@90-120"}) {
        SCOPED_TRACE(args);
        ShellRun r;
        Heard heard = Play(kHeadless, dir.path(), args, r);
        ASSERT_EQ(r.code, 0) << r.output;
        ASSERT_GE(heard.seconds(), 2.0) << "the device played";
        EXPECT_EQ(heard.Peak(0, heard.seconds()), 0.0f);
    }
}

// ALSA with a device name that does not exist stands in for a machine without sound: the
// sound library's own complaints stay off the console and one line says there is no sound.
TEST(AppSoundTest, WithoutASoundDeviceOneLineSaysSoAndTheGameRunsOn) {
    const std::string noDevice = "SDL_AUDIODRIVER=alsa AUDIODEV=vh-no-such-device ";
    struct Case {
        const char* name;
        std::string command;
    };
    std::vector<Case> cases = {
        {"headless", std::string(kHeadless) + noDevice + SESSION_APP + " --headless --frames 30"}};
    if (HaveXvfb())
        cases.push_back({"window", std::string(kXvfb) + noDevice + SESSION_APP + " --frames 30"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vh::test::TempDir dir;
        ShellRun r = Shell(c.command + " --data " + dir.path().string());
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("app: ran 30 frames"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
        int soundLines = 0;
        size_t start = 0;
        while (start < r.output.size()) {
            size_t end = r.output.find('\n', start);
            if (end == std::string::npos) end = r.output.size();
            const std::string line = r.output.substr(start, end - start);
            if (line.find("audio") != std::string::npos ||
                line.find("sound") != std::string::npos || line.find("ALSA") != std::string::npos)
                ++soundLines;
            start = end + 1;
        }
        EXPECT_EQ(soundLines, 1) << r.output;
    }
}

}  // namespace
