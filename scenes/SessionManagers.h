#pragma once

namespace scenes {

// The persistent managers a play session needs when the "Game" scene is started directly (the
// front end normally brings them): each group is built only while no live one exists.
//   - the framework's "Managers" (BuildFrameworkManagers: scene switcher and curtain, audio,
//     GameManager with the common dialog templates, controller navigation, UI event system),
//     with single play as the play mode;
//   - "SessionManagers": AccountManager, EventManager, DelegateHandler, GameInputController with
//     PlayControllerEvents, MultiplayerManager, AnalyticsManager and AdsManager;
//   - "ControllerSprites": the controller sprite holder (MyImageController with its splash
//     MyImageLoader).
// All are scene roots that survive later scene loads.
void BuildSessionManagers();

}  // namespace scenes
