#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/CorvaneMonoSingleton.h"

namespace engine {
class World;
}

// The stand-in of the highlight's particle effect: a glow image that pulses (in real time, so
// it also moves while the game is paused) around the object it is parented to. It never takes
// pointer hits.
class HighlightParticle : public engine::Component {
public:
    // What pulses: the group's alpha (every image below it) when set, else the image's.
    engine::Ref<engine::CanvasGroup> group;
    engine::Ref<engine::Image> glow;
    float period = 0.9f;
    float minAlpha = 0.35f;
    float maxAlpha = 1.0f;
    float growth = 0.12f;  // share of extra size at the pulse's peak

    void Update() override;
};

// One tutorial step at a time over the current screen: dims the screen, lifts the chosen
// object above the dimming (an override canvas at sorting order 5, so it also keeps taking
// its own taps), marks it with the highlight effect, shows a text and waits for a tap on the
// overlay button, ignoring taps during the first second. Which steps were seen is the
// callers' business.
//
// What the scene sets (scenes::TutorialOverlayTemplate builds it): a scene root carrying this
// component and an overlay canvas with a sorting order below kHighlightSortingOrder and above
// the screens it covers; _background (full-screen dim, inactive), _btnOverlay (a full-screen
// button above the background, inactive), _txtDisplay (the step's label, inactive) and
// highlightParticleTemplate. The highlighted objects must sit under overlay canvases.
class TutorialFlow : public CorvaneMonoSingleton<TutorialFlow> {
public:
    static constexpr int kHighlightSortingOrder = 5;
    static constexpr double kTapDelay = 1.0;

    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::GameObject> _background;
    engine::Ref<engine::Text> _txtDisplay;
    engine::Ref<engine::Button> _btnOverlay;
    engine::Prefab highlightParticleTemplate;

    engine::Ref<HighlightParticle> psComponent;
    engine::Ref<engine::Canvas> cvComponent;
    bool isInTutorial = false;

    // Shows a step on objAction with textDisplay (already localised). onStart runs when the
    // step starts, onDone when the overlay's tap (or EndAction without an action) ends it;
    // either may be empty. Nothing happens, and neither runs, while this object is inactive.
    void PlayAction(engine::GameObject* objAction, const std::string& textDisplay,
                    std::function<void()> onStart, std::function<void()> onDone);
    // Ends the step at once (also when none is showing) and runs onDone, which takes the
    // place of the step's own.
    void EndAction(std::function<void()> onDone);
    bool InTutorial() const { return isInTutorial; }
    // The screen rectangle the step's highlight can reach (the object with its pulsing effect at
    // its largest); empty when no object is highlighted.
    engine::Rect HighlightedScreenRect() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine RunStep(engine::Ref<engine::GameObject> objAction, std::string textDisplay,
                            std::function<void()> onStart, std::function<void()> onDone);
    void ClearHighlight();
    void OnSceneLoaded();
    // Puts the label above or below the highlighted object, on the side with more room.
    void PlaceText();

    engine::Ref<engine::GameObject> particleObject_;
    engine::Ref<engine::GameObject> target_;
    engine::RoutineId step_ = 0;
    engine::World* listenedWorld_ = nullptr;
    uint64_t sceneLoadedListener_ = 0;
};
