#pragma once

// What the input layer needs of parts that live in other folders. Each is an interface that
// the other part's component implements (found by type or handed over by that part), or a hook
// the application wires at start-up. Unwired hooks and missing components make the input
// layer skip the call, never fail.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Sprite;
}

// The play-session host (CorvaneManager). It hands itself to GameInputController when it wakes
// (SetCorvaneManager, SetCBInputHasChange); the touch layout finds it among the loaded objects.
class ISessionHost {
public:
    virtual ~ISessionHost() = default;
    // The session is pausing: plain console buttons are not written to the pad array.
    virtual bool IsPauseGame() = 0;
    // Three- or six-button pad for the core.
    virtual void SetButtonLayout(int layout) = 0;
};

// The play scene (PlayGameScene): a long START press opens its pause menu.
class IPlayGameScene {
public:
    virtual ~IPlayGameScene() = default;
    virtual void OnPauseButtonClicked() = 0;
};

// The main menu's scene (MainMenuScene), found by type: the controls dialog tells from it
// where it was opened.
class IMainMenuScene {
public:
    virtual ~IMainMenuScene() = default;
};

// The play scene's rewind widget (DialogRewind), found by type when the rewind key goes down.
class IRewindWidget {
public:
    virtual ~IRewindWidget() = default;
    virtual void OnRewindButtonClicked() = 0;
};

// The remapping dialog (DialogControllerMapping) waiting for a captured button name.
class IControllerMappingDialog {
public:
    virtual ~IControllerMappingDialog() = default;
    virtual void ApplyNewControllerButton(const std::string& buttonName) = 0;
};

// The packaged controller sprite lists of the image cache.
enum class ControllerSpriteList {
    Modern,  // "Textures/Controllers/PathStringModern": 29 sprites in ControllerStyle order
    Arcade,  // "Textures/Controllers/PathStringArcade": 29 sprites
    Joy      // "Textures/Controllers/PathStringJoy": at least 2 (ring, knob)
};

struct InputHooks {
    // GameManager::SOUND_ENABLE.
    static inline std::function<bool()> soundEnabled;
    // AudioController: play the SELECT effect (the caller has already checked soundEnabled).
    static inline std::function<void()> playSelectSound;
    // GameManager::ModePlay as its PlayingMode number (None 0, Single 1, Multiplayer_Local 2,
    // Multiplayer_Online 3).
    static inline std::function<int()> playMode;
    // GameSettings: set each (key, value) in the settings record, in order, then SaveSettings.
    static inline std::function<void(const std::vector<std::pair<std::string, int>>&)>
        saveInputSettings;
    // MyImageController: one of its controller sprite lists.
    static inline std::function<std::vector<std::shared_ptr<engine::Sprite>>(ControllerSpriteList)>
        controllerSprites;

    static bool SoundOn() { return soundEnabled && soundEnabled(); }
    static void Reset() {
        soundEnabled = nullptr;
        playSelectSound = nullptr;
        playMode = nullptr;
        saveInputSettings = nullptr;
        controllerSprites = nullptr;
    }
};
