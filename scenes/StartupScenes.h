#pragma once

#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"

namespace scenes {

inline constexpr const char* kLogoScene = "Logo";
inline constexpr const char* kSplashScene = "Splash";
inline constexpr const char* kLogoClip = "Video/LogoTolvo.mp4";
inline constexpr const char* kChooseGameScene = "ChooseGame";

// The first scene ("Logo"): a canvas with the logo clip's player over black and LogoTolvo,
// which loads "Splash" behind it.
void BuildLogoScene(engine::Scene& scene);

// The splash screen ("Splash"): the managers (BuildAppManagers) and a screen root "Canvas"
// with SplashScene, the title art and its progress bar "Slider".
void BuildSplashScene(engine::Scene& scene);

// The cover of one title: a button "Cover" with the title's picture (MyImageLoader).
engine::Prefab CoverTemplate();

// The game chooser ("ChooseGame"): the managers and a screen root "Canvas" with
// ChooseGameScene, its heading and a horizontal scroll view "Covers" holding the covers.
void BuildChooseGameScene(engine::Scene& scene);

// One row of the ROM-version dialog: a button with a LanguageButton, its "Label" and "Tick".
engine::Prefab VersionButtonTemplate();

// The ROM-version dialog (DialogSelectGameVersion): "Title", the row column "Versions",
// "ButtonClose" and "ButtonDone". No screen of this title opens it.
engine::Prefab VersionDialogTemplate();

}  // namespace scenes
