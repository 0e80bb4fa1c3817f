#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Key.h"

namespace engine {
class Component;
class GameObject;
class Keyboard;
class Text;
}  // namespace engine
class BaseGameDialog;
class BaseGameScene;

namespace vh::test {

// Plays the running world (engine::World::Current()) as a player would: presses buttons by
// their path or name, taps keys and the back key, lets frames pass, and reads what the screen
// shows. A press goes through the button's own Click, so a hidden or disabled button does not
// take it.
class PlayerDriver {
public:
    // How long the thread sleeps after each frame while waiting on real time: other threads
    // (the network, the core) move in real time, the manual clock only with the frames.
    struct Pace {
        std::chrono::milliseconds waiting{1};
        std::chrono::milliseconds lingering{2};
    };
    // For a core that paces itself: a few frames per core frame while waiting, one display
    // frame at a time while lingering.
    static constexpr Pace kCorePace{std::chrono::milliseconds(4), std::chrono::milliseconds(16)};

    PlayerDriver() = default;
    explicit PlayerDriver(Pace p) : pace(p) {}

    // ---- pressing: false when there is no such button or it does not take the press
    // The button at `path` ("Panel/ButtonOK") below the owner's object; "" is the owner's own.
    bool Press(const engine::Component* owner, std::string_view path = "") const;
    // The button at `path` on the top dialog of the screen.
    bool PressOnTop(std::string_view path) const;
    // The first button named `name` anywhere below `root`, depth first.
    bool PressNamed(const engine::GameObject* root, std::string_view name) const;
    // A key down for one frame, then up for one frame; Back is the back key (Escape).
    void PressKey(engine::Key key) const;
    void Back() const { PressKey(engine::Key::Escape); }
    // A key held down until Release; no frame passes.
    void Hold(engine::Key key) const;
    void Release(engine::Key key) const;
    // The keyboard the keys come from: the current one, else a new one.
    engine::Keyboard* Keyboard() const;

    // ---- time
    void Step(int frames = 1) const;
    // `seconds` of game time as frames, with the network given real time now and then.
    void Play(double seconds) const;
    // Frames until `done` holds; false after `frames` frames (two seconds) without it.
    bool StepUntil(const std::function<bool()>& done, int frames = 120) const;
    // Frames until `done` holds; false after `seconds` of real time without it.
    bool WaitUntil(const std::function<bool()>& done, double seconds = 5) const;
    // Frames for `seconds` of real time.
    void Linger(double seconds) const;
    // The manual clock jumps `seconds` ahead, then one frame runs.
    void PassRealTime(double seconds) const;

    // ---- reading
    // The object at `path` below the owner's object; "" is the owner's own.
    engine::GameObject* Find(const engine::Component* owner, std::string_view path) const;
    // Whether the object at `path` is there and shown (active up to the root).
    bool Shown(const engine::Component* owner, std::string_view path) const;
    engine::Text* TextAt(const engine::Component* owner, std::string_view path) const;
    // The current screen (the scene switcher's game scene) and its dialogs, lowest first.
    BaseGameScene* Screen() const;
    std::vector<BaseGameDialog*> Dialogs() const;
    BaseGameDialog* TopDialog() const;
    template <class D>
    D* Top() const {
        return dynamic_cast<D*>(TopDialog());
    }
    template <class D>
    int CountOpen() const {
        int n = 0;
        for (auto* d : Dialogs())
            if (dynamic_cast<D*>(d)) ++n;
        return n;
    }
    // The title and the message of the top dialog (a confirmation, a question or, for the
    // title, a loading dialog); "" for other dialogs.
    std::string TopTitle() const;
    std::string TopContent() const;

    Pace pace;
};

}  // namespace vh::test
