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
// The outside services start here only on the splash screen's consented path (an age stored,
// consent given, no choice changed since), until that screen exists; else they wait for the
// age gate.
void BuildAppManagers();

}  // namespace scenes
