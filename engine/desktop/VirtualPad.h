#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct _SDL_Joystick;

namespace engine::desktop {

// The controls of a scripted game controller.
enum class PadControl {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    Up,
    Down,
    Left,
    Right,
};

// "a", "b", "x", "y", "back", "start", "l1", "r1", "l2", "r2", "up", "down", "left", "right"
// (any case); nothing for another name.
std::optional<PadControl> PadControlFromName(std::string_view name);

// A control pressed (down) or released just before a world frame (1 = the first).
struct PadStep {
    int64_t frame = 1;
    PadControl control = PadControl::A;
    bool down = true;
};

// A game controller attached through SDL's virtual-joystick interface: SDL reports it as a
// plugged-in pad of that name (with its standard game-controller layout), so it reaches the
// app as a real one does. Needs SDL's joystick subsystem; detached when it goes. Main thread.
class SdlVirtualPad {
public:
    static constexpr const char* kDefaultName = "Virtual Test Pad";

    // Nothing (with a log line) when SDL refuses it.
    static std::unique_ptr<SdlVirtualPad> Attach(const std::string& name = kDefaultName);
    ~SdlVirtualPad();
    SdlVirtualPad(const SdlVirtualPad&) = delete;
    SdlVirtualPad& operator=(const SdlVirtualPad&) = delete;

    // Takes effect with SDL's next event poll.
    void Set(PadControl control, bool down);

private:
    SdlVirtualPad(int deviceIndex, _SDL_Joystick* joystick);
    int deviceIndex_;
    _SDL_Joystick* joystick_;
};

}  // namespace engine::desktop
