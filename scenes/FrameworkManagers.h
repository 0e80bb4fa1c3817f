#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "framework/BaseGameScene.h"
#include "framework/DialogOpener.h"

namespace scenes {

// The persistent managers object "Managers", a scene root: SceneController with its SceneFader
// and curtain (a top canvas with the inactive full-screen image "Curtain/Fader"),
// AudioController (the five interface sounds from "Sounds/sfx_*", a looping music source
// "Music" on the mixer group "Music", snapshots "VolumeDown" (music 0) and "VolumeUp" (music 1)),
// GameManager with the common dialog templates, ControlNavigationHandler and EventSystemV2.
engine::GameObject* BuildFrameworkManagers();

// A screen root named and tagged "Canvas" (canvas scaled to 1280 x 720, the inactive dim
// overlay "Overlay", a DialogOpener) carrying the screen component Screen.
template <class Screen>
Screen* BuildScreenCanvas();

// ---- template implementation

// The canvas, scaler, overlay and opener of a screen root.
void FillScreenCanvas(engine::GameObject& root, BaseGameScene& screen);

template <class Screen>
Screen* BuildScreenCanvas() {
    engine::GameObject* root = engine::GameObject::Create("Canvas");
    if (!root) return nullptr;
    root->SetTag("Canvas");
    auto* screen = root->AddComponent<Screen>();
    FillScreenCanvas(*root, *screen);
    return screen;
}

}  // namespace scenes
