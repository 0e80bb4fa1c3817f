#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/desktop/VirtualPad.h"
#include "engine/input/Key.h"

namespace app {

// The scene the app opens when no --scene is given; when no builder is registered under it
// the app starts with an empty world.
inline constexpr const char* kStartScene = "Logo";

// A key held from frame `from` (pressed just before it runs) until just before frame `to`.
struct ScriptedKey {
    engine::Key key = engine::Key::None;
    int64_t from = 1;
    int64_t to = 2;
};

// A control of the scripted game controller held the same way.
struct ScriptedPad {
    engine::desktop::PadControl control = engine::desktop::PadControl::A;
    int64_t from = 1;
    int64_t to = 2;
};

struct AppOptions {
    int64_t frames = -1;     // run this many frames, then exit (< 0: until quit)
    std::string scene;       // first scene; empty: kStartScene
    std::string dataDir;     // data directory; empty: the default
    std::string screenshot;  // PNG of a frame; empty: none
    int64_t atFrame = -1;    // frame of the screenshot (1 = the first); < 0: the last
    bool headless = false;   // no window even when a display exists
    // Headless on a manual clock stepped a frame at a time with no sleeping: as fast as the
    // machine allows; the frame rate is printed at the end.
    bool fast = false;
    std::vector<ScriptedKey> keys;
    std::vector<ScriptedPad> pad;  // presses of a virtual game controller (--pad)
    int title = 0;                 // title to play, 1.. (0: the one stored, for the "Game" scene)
    // Screen size in pixels (the window's first size, or the headless frame's); 0: the
    // engine's default (1280 x 720).
    int width = 0, height = 0;
    // Development: join this match server's room with the token, as the room dialogs would,
    // and play online once the room is ready.
    std::string onlineHost;
    int onlinePort = 0;
    std::string onlineToken;
    bool help = false;
};

// Parses the command line; an error text when it is not understood.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& out);
// "rightArrow@10-40,space@50": keys by control name, each held over a frame range.
std::optional<std::string> ParseKeys(const std::string& spec, std::vector<ScriptedKey>& out);
// "right@10-40,start@50": controls of the virtual pad (see PadControlFromName), the same way.
std::optional<std::string> ParsePad(const std::string& spec, std::vector<ScriptedPad>& out);
// Largest screen side --size takes (the renderer's largest frame).
inline constexpr int kMaxScreenSide = 16384;
std::string Usage();

}  // namespace app
