#pragma once

#include "engine/core/Scene.h"

namespace scenes {

inline constexpr const char* kLogoScene = "Logo";
inline constexpr const char* kSplashScene = "Splash";
inline constexpr const char* kLogoClip = "Video/LogoTolvo.mp4";

// The first scene ("Logo"): a canvas with the logo clip's player over black and LogoTolvo,
// which loads "Splash" behind it.
void BuildLogoScene(engine::Scene& scene);

// The splash screen ("Splash"): the managers (BuildAppManagers) and a screen root "Canvas"
// with SplashScene, the title art and its progress bar "Slider".
void BuildSplashScene(engine::Scene& scene);

}  // namespace scenes
