#pragma once

namespace scenes {

// The app's persistent managers, each built only while no live one exists, all on scene roots
// that survive later scene loads:
//   - "Managers" (BuildFrameworkManagers): scene switcher and curtain, audio, GameManager with
//     the common dialog templates, controller navigation, EventSystemV2 with the UI input
//     module;
//   - "AppManagers": DelegateHandler, EventManager, NetworkManager, AnalyticsManager,
//     FirebaseManager, AdsManager, AttManager, CorvaneSDK (only when the settings file names a
//     backend host of its own), AccountManager, ServicesManager, PlayControllerEvents,
//     GameInputController, MultiplayerManager and WebviewManager;
//   - "Notifications": NotificationManager on a canvas of its own with the support-reply toast;
//   - "ControllerSprites": the controller sprite holder.
// A run opened on a later scene than the logo or the splash (`--scene`) does here what the
// splash does on the start-up path: the legal links are fetched once, and the outside services
// start on the consented path (an age stored, consent given, no choice changed since); else they
// wait for the age gate.
void BuildAppManagers();

}  // namespace scenes
