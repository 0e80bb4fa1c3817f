#pragma once

// The UI kit's sample data: the templates its screens load by path ("Prefabs/KGUI/Panels/...",
// "Prefabs/KGUI/Popups/...", "Prefabs/KGUI/Specials/..." and the pool's "Prefabs/UI/ui_1" and
// "Prefabs/Particle/fx_1"), its scenes "MainMenu" and "Gameplay" (each with "Canvas",
// "CanvasOnTop" and an event system driven by the arrow keys and Enter) and a start scene with
// the kit's starter. The kit's scene names are the game's too, so only the sample program and
// the kit's tests register them, never the app.

#include "engine/core/Scene.h"

namespace scenes::kitsamples {

inline constexpr const char* kStartScene = "KitStart";
inline constexpr const char* kMainMenuScene = "MainMenu";
inline constexpr const char* kGameplayScene = "Gameplay";
// The starter's wait before it shows the main menu.
inline constexpr float kStartDelaySeconds = 0.5f;

void RegisterTemplates();
// "MainMenu" and "Gameplay".
void RegisterKitScenes();
// The templates, the kit's scenes and the start scene.
void RegisterAll();

// A kit scene's layout without the starter: the backdrop, "Canvas", "CanvasOnTop" (its popup
// holder "Popups" in place) and the event system.
void BuildKitScene(engine::Scene& scene);
// "KitStart": a title card and the starter (MainMenu with MainMenuPanel after the delay).
void BuildStartScene(engine::Scene& scene);

}  // namespace scenes::kitsamples
