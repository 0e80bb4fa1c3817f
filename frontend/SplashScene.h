#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/BaseGameScene.h"

namespace engine {
class Slider;
}

// The splash screen ("Splash"): prepares the under-age save folder, runs the legal check and
// the links fetch (and, online, waits at most 10 s for the cross-promotion frames), fills its
// bar as each finishes, then routes once: to the age gate when the age, the legal version, the
// consent, the consent-flow version or a changed choice asks for it, else, after starting the
// outside services, to the game chooser. A failed or timed-out task counts as finished.
class SplashScene : public BaseGameScene {
public:
    static constexpr const char* kAgeGateScene = "AgeGate";
    static constexpr const char* kChooserScene = "ChooseGame";
    static constexpr double kCrossPromoWaitSeconds = 10;
    static constexpr double kSliderSeconds = 1;

    engine::Ref<engine::Slider> _slider;

    int fullValue() const { return _fullValue; }
    int countProcessInit() const { return _countProcessInit; }
    void SetCountProcessInit(int value);
    // Where the routing went ("" before it ran).
    const std::string& routedTo() const { return routedTo_; }

    void ContinueToMainMenu();
    void ShowNewScene(const std::string& scene);

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    engine::Routine StartUp();
    engine::Routine WaitCrossPromo();
    engine::Routine AnimateSlider(float target, bool routeAtEnd);
    engine::Routine Route();

    int _fullValue = 1;
    int _countProcessInit = 0;
    engine::RoutineId _countCorou = 0;
    bool routed_ = false;
    std::string routedTo_;
};
