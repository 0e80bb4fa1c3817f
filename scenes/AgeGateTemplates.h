#pragma once

#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"

namespace scenes {

inline constexpr const char* kAgeGateScene = "AgeGate";

// The consent dialogs' templates.
struct AgeGateTemplates {
    // The keypad: "AgeInput", digit buttons "Key0".."Key9", "ButtonClear", "ButtonOK".
    static engine::Prefab Keypad();
    // "Content", "ButtonTerms", "ButtonPrivacy", "ButtonOK".
    static engine::Prefab InitialDisclosure();
    // "Title", "Content", toggles "ToggleAds" and "ToggleData", "ButtonNext" (bound with "").
    static engine::Prefab CustomizeData();
    // "Title", "SubTitle", "Content", "ButtonNo", "ButtonYes".
    static engine::Prefab CCPAConfirmation();
    // The dialogs no screen opens.
    static engine::Prefab AdvertisingConsent();
    static engine::Prefab AreYouSure();
    static engine::Prefab GDPRLegalPrompt();
    static engine::Prefab GDPRMoreInfo();
    static engine::Prefab WithdrawConsent();
};

// The age gate ("AgeGate"): the managers (BuildAppManagers) and a screen root "Canvas" with
// AgeGateScene and its six templates over the menu's backdrop.
void BuildAgeGateScene(engine::Scene& scene);

}  // namespace scenes
