// The app on a desktop, as a player drives it by keyboard or game controller: saving with the
// local studio backend and without one, navigation that survives dialogs, a virtual pad.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/gfx/ImageConversion.h"
#include "tests/support/AppFiles.h"
#include "tests/support/GamePicture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using vh::test::ServerProcess;
using vh::test::Shell;
using vh::test::ShellRun;

// No display, no sound device, no settings file of the caller's.
const char* kHeadless = "env -u DISPLAY -u WAYLAND_DISPLAY -u VARNHOLD_SETTINGS ";

// Main menu, start dialog, 1 Player, the first-run tutorial ended by the back key, the pause
// menu with its walk-through, its last step dismissed: the menu's Resume is selected.
const std::string kIntoPauseMenu = "enter@60,enter@120,escape@200,escape@260,enter@340";

using Picture = vh::test::GamePicture;
constexpr auto Look = vh::test::LookAtGame;
bool Playing(const std::string& png) {
    return Look(png).skyPixels > 200000;
}

class DesktopPlayTest : public ::testing::Test {
protected:
    // The app on the data folder with these options; `env` goes before it.
    ShellRun App(const std::string& options, const std::string& env = "") {
        return Shell(std::string(kHeadless) + env + " " + APP_PROGRAM +
                     " --headless --scene MainMenu --data " + data.string() + " " + options);
    }
    std::string Shot(const std::string& name) const { return (dir.path() / name).string(); }
    fs::path SlotFile(const std::string& name) const { return data / "Save" / name; }
    std::string Md5Of(const fs::path& file) {
        ShellRun r = Shell("md5sum " + file.string());
        return r.code == 0 ? r.output.substr(0, 32) : "";
    }
    // A settings file that points the app at the backend at `url`, as scripts/run writes it.
    fs::path SettingsFor(const std::string& url) {
        return vh::test::BackendSettingsFile(APP_PROGRAM, dir.path(), url);
    }

    vh::test::TempDir dir;
    fs::path data = dir.path() / "data";
};

// pause, Save, Escape, Enter: the menu under the slot dialog has Resume selected again, and
// Enter resumes play.
TEST_F(DesktopPlayTest, ByKeysPauseSaveEscapeEnterResumes) {
    const std::string keys = kIntoPauseMenu + ",downArrow@380,enter@400,escape@460";
    ShellRun r = App("--frames 520 --keys " + keys + " --screenshot " + Shot("paused.png"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(Playing(Shot("paused.png"))) << "the pause menu is back";
    fs::remove_all(data);
    r = App("--frames 600 --keys " + keys + ",enter@520 --screenshot " + Shot("resumed.png"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Playing(Shot("resumed.png"))) << Shot("resumed.png");
}

// Without a backend (as scripts/run --no-backend runs it) the save takes the offline path by
// keys alone: the offline question, the save, its confirmation, and the menu resumes; no
// sign-in is asked for. The next start offers the offline save.
TEST_F(DesktopPlayTest, WithoutABackendTheSaveGoesToTheOfflineSlotAndIsOffered) {
    const std::string keys =
        kIntoPauseMenu + ",downArrow@380,enter@400,enter@460,enter@520,enter@600,enter@680";
    ShellRun r = App("--frames 760 --keys " + keys + " --screenshot " + Shot("after.png"),
                     "VARNHOLD_LOG=info");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(SlotFile("-1DV1.sav"))) << r.output;
    EXPECT_FALSE(fs::exists(SlotFile("0.sav")));
    EXPECT_EQ(r.output.find("Something went wrong"), std::string::npos);
    EXPECT_EQ(r.output.find("LoginGooglePlay"), std::string::npos) << "no sign-in was tried";
    EXPECT_TRUE(Playing(Shot("after.png"))) << Shot("after.png");

    r = App("--frames 120 --keys enter@60", "VARNHOLD_LOG=info");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("OpenDialog: Dialog2Buttons"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("OpenDialog: DialogStartGame"), std::string::npos)
        << "the offline save is offered first";
}

// With the local backend program: a save by keys asks for the sign-in, signs in, saves and
// uploads. The slot file deleted, the app started again and signed in brings it back, the
// same to the byte.
TEST_F(DesktopPlayTest, WithTheLocalBackendASavedSlotComesBackFromTheCloud) {
    ServerProcess backend;
    ASSERT_TRUE(backend.Start(STUDIO_BACKEND_PROGRAM, {"--data", (data / "backend").string()}));
    const std::string settings = "VARNHOLD_SETTINGS=" + SettingsFor(backend.firstLine()).string();
    // Slot 1, the sign-in question, its confirmation, slot 1 again, the save's confirmation,
    // Resume.
    const std::string save = kIntoPauseMenu +
                             ",downArrow@380,enter@400,enter@460,enter@520,enter@640,enter@700,"
                             "enter@800,enter@860";
    ShellRun r =
        App("--frames 920 --keys " + save + " --screenshot " + Shot("saved.png"), settings);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(fs::is_regular_file(SlotFile("0.sav"))) << r.output;
    EXPECT_TRUE(Playing(Shot("saved.png"))) << Shot("saved.png");
    const std::string md5 = Md5Of(SlotFile("0.sav"));
    size_t cellFiles = 0;
    for (const auto& f : fs::directory_iterator(data / "backend" / "cells")) {
        ++cellFiles;
        EXPECT_EQ(Md5Of(f.path()), md5);
    }
    EXPECT_EQ(cellFiles, 1u);

    // Gone from the device; the backend restarted too (its data stays).
    fs::remove(SlotFile("0.sav"));
    ASSERT_EQ(backend.Stop(), 0);
    ASSERT_TRUE(backend.Start(STUDIO_BACKEND_PROGRAM, {"--data", (data / "backend").string()}));
    const std::string again = "VARNHOLD_SETTINGS=" + SettingsFor(backend.firstLine()).string();
    // Start, 1 Player, pause, Save, slot 1: sign in, and its sync brings the slot back.
    r =
        App("--frames 620 --keys enter@60,enter@120,escape@200,downArrow@240,enter@260,"
            "enter@320,enter@380,enter@500 --screenshot " +
                Shot("back.png"),
            again);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(fs::is_regular_file(SlotFile("0.sav"))) << r.output;
    EXPECT_EQ(Md5Of(SlotFile("0.sav")), md5);
}

// A game controller attached through SDL's virtual-joystick interface: it is named and mapped
// as an unknown pad (the standard buttons), moves player 1, opens the pause menu by holding
// its START button (Y by default) and walks the save's dialogs.
TEST_F(DesktopPlayTest, AVirtualPadPlaysPausesAndWalksTheSaveDialogs) {
    const std::string into = "a@60,a@120,a@210,a@280";
    ShellRun r = App("--frames 330 --pad " + into + " --screenshot " + Shot("still.png"));
    ASSERT_EQ(r.code, 0) << r.output;
    fs::remove_all(data);
    const std::string pad = into +
                            ",right@330-390,y@480-540,a@620,down@660,a@690,a@750,a@810,"
                            "a@880,a@940";
    r = App("--frames 1000 --pad " + pad + " --screenshot " + Shot("played.png"),
            "VARNHOLD_LOG=info");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("input: controller added: Virtual Test Pad"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("no preset names 'Virtual Test Pad'; its buttons are the standard "
                            "ones: 1 A, 2 B, 4 X, 8 Y, 16 L1, 32 R1, 64 L2, 128 R2"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(fs::is_regular_file(SlotFile("-1DV1.sav"))) << "saved through the dialogs";
    const Picture before = Look(Shot("still.png")), after = Look(Shot("played.png"));
    EXPECT_GT(after.skyPixels, 200000) << "playing again after the menu";
    ASSERT_TRUE(before.playerX && after.playerX);
    EXPECT_GT(*after.playerX - *before.playerX, 150) << "held right for 1 s";

    // Without --pad a headless run still starts no part of SDL.
    r = App("--frames 5", "VARNHOLD_LOG=debug");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("controller"), std::string::npos) << r.output;
}

// Sound through SDL where there is no sound device: one line says so, nothing more.
TEST_F(DesktopPlayTest, NoSoundDeviceLeavesOneLine) {
    ShellRun r = App("--frames 30", "-u SDL_AUDIODRIVER VARNHOLD_AUDIO=sdl");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;  // the library's own lines
    size_t audioLines = 0, at = 0;
    for (size_t nl; (nl = r.output.find('\n', at)) != std::string::npos; at = nl + 1)
        if (r.output.substr(at, nl - at).find("audio") != std::string::npos) ++audioLines;
    EXPECT_LE(audioLines, 1u) << r.output;
}

// The piece of scripts/run that starts a local server: it reads the address the server prints
// and stops the server when the script ends.
TEST_F(DesktopPlayTest, TheRunScriptsServerPieceStartsAndStopsAServer) {
    const std::string script = "set -e; source " + std::string(SOURCE_ROOT) +
                               "/scripts/lib/servers.sh; server_start url backend " +
                               STUDIO_BACKEND_PROGRAM + " --data " + (data / "backend").string() +
                               "; echo \"url=$url\"; echo \"pid=${servers_pids[0]}\"";
    ShellRun r = Shell("bash -c '" + script + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("url=http://127.0.0.1:"), std::string::npos) << r.output;
    const size_t at = r.output.find("pid=");
    ASSERT_NE(at, std::string::npos);
    const int pid = std::atoi(r.output.c_str() + at + 4);
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0) << "stopped when the script ended";

    // A program that ends before it prints its address is reported.
    r = Shell("bash -c 'source " + std::string(SOURCE_ROOT) +
              "/scripts/lib/servers.sh; server_start url broken false || echo refused'");
    EXPECT_NE(r.output.find("broken did not start"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("refused"), std::string::npos) << r.output;
}

}  // namespace
