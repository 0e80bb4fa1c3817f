/*
 * Plays a game controller from code by attaching a virtual joystick to SDL. PadControlFromName
 * turns a script's word into a control, Attach creates and opens the device, and Set changes one
 * control's state on the open handle. SDL then reports those changes as controller events, the
 * same path a physical pad's input takes. Buttons and axes are laid out by SDL's own controller
 * numbering, which lets Set use those constants directly as joystick indices.
 */
#include "engine/desktop/VirtualPad.h"

#include <SDL.h>

#include <array>
#include <cctype>

#include "engine/core/Log.h"

namespace engine::desktop {

namespace {

// Names are written in lower case, because PadControlFromName lowers only the text it is given.
struct Named {
    const char* name;
    PadControl control;
};
// The count has to match the entries: one too many does not compile, while one too few leaves a
// null name that the string_view in PadControlFromName cannot be built from.
constexpr std::array<Named, 14> kNames{{{"a", PadControl::A},
                                        {"b", PadControl::B},
                                        {"x", PadControl::X},
                                        {"y", PadControl::Y},
                                        {"back", PadControl::Back},
                                        {"start", PadControl::Start},
                                        {"l1", PadControl::LeftShoulder},
                                        {"r1", PadControl::RightShoulder},
                                        {"l2", PadControl::LeftTrigger},
                                        {"r2", PadControl::RightTrigger},
                                        {"up", PadControl::Up},
                                        {"down", PadControl::Down},
                                        {"left", PadControl::Left},
                                        {"right", PadControl::Right}}};

// The game-controller button of a control; -1 for the triggers, which are axes.
int ButtonOf(PadControl c) {
    switch (c) {
        case PadControl::A:
            return SDL_CONTROLLER_BUTTON_A;
        case PadControl::B:
            return SDL_CONTROLLER_BUTTON_B;
        case PadControl::X:
            return SDL_CONTROLLER_BUTTON_X;
        case PadControl::Y:
            return SDL_CONTROLLER_BUTTON_Y;
        case PadControl::Back:
            return SDL_CONTROLLER_BUTTON_BACK;
        case PadControl::Start:
            return SDL_CONTROLLER_BUTTON_START;
        case PadControl::LeftShoulder:
            return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
        case PadControl::RightShoulder:
            return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        case PadControl::Up:
            return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case PadControl::Down:
            return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case PadControl::Left:
            return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case PadControl::Right:
            return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        // A control added to the enum without a case here would also end up as -1, which is not a
        // button index.
        default:
            return -1;
    }
}

}  // namespace

std::optional<PadControl> PadControlFromName(std::string_view name) {
    for (const Named& n : kNames) {
        const std::string_view known = n.name;
        // Equal lengths keep name[i] in range and rule out prefixes, so "l" does not match "l1".
        // "L2" is lowered to "l2" and gives LeftTrigger.
        if (known.size() != name.size()) continue;
        bool same = true;
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char can hold for bytes above 127.
        for (size_t i = 0; i < known.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) == known[i];
        if (same) return n.control;
    }
    return std::nullopt;
}

// Takes over a joystick that is already open; the destructor closes it. The constructor is
// private, so Attach is the way in and a pad never holds a null handle.
SdlVirtualPad::SdlVirtualPad(int deviceIndex, SDL_Joystick* joystick)
    : deviceIndex_(deviceIndex), joystick_(joystick) {}

// Works in two steps, attaching the device and then opening it, since setting virtual state needs
// an open joystick. If the second step fails the first is undone, so no dead pad stays visible to
// the app.
std::unique_ptr<SdlVirtualPad> SdlVirtualPad::Attach(const std::string& name) {
    // Scripted input counts whether or not a window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc;
    // Zeroing leaves the optional fields, such as the callbacks, unset.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // The masks tell SDL which standard controls exist, one bit for each, and here all are set:
    // for 6 axes, (1 << 6) - 1 = 63, bits 0 to 5.
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = name.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        Log::Warning(std::string("input: the virtual pad was not attached: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        Log::Warning(std::string("input: the virtual pad did not open: ") + SDL_GetError());
        SDL_JoystickDetachVirtual(index);
        return nullptr;
    }
    Log::Info("input: virtual pad '" + name + "' attached");
    return std::unique_ptr<SdlVirtualPad>(new SdlVirtualPad(index, joystick));
}

SdlVirtualPad::~SdlVirtualPad() {
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(deviceIndex_);
}

void SdlVirtualPad::Set(PadControl control, bool down) {
    // Triggers are axes and have to branch off first, because ButtonOf gives -1 for them. The axis
    // gets either its maximum, 32767, or 0; there are no partial pulls.
    if (control == PadControl::LeftTrigger || control == PadControl::RightTrigger) {
        const int axis = control == PadControl::LeftTrigger ? SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                                            : SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        SDL_JoystickSetVirtualAxis(joystick_, axis, down ? SDL_JOYSTICK_AXIS_MAX : 0);
        return;
    }
    SDL_JoystickSetVirtualButton(joystick_, ButtonOf(control), down ? 1 : 0);
}

}  // namespace engine::desktop
