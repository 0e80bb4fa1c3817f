#pragma once

// What the framework, and the folders that stand beside each other above it, need of parts
// that live higher up. Each interface is implemented by a component above, which installs
// itself while it is the live instance (Installed<I>); an empty slot makes the caller skip the
// call, as it did while no such component was alive. The events are announcements that
// higher folders subscribe to.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "framework/EnumCollection.h"

class BaseGameDialog;
class BaseGameScene;
namespace engine {
class AudioClip;
class GameObject;
}  // namespace engine

// The analytics manager (services/AnalyticsManager), as far as the framework, the input layer
// and the account report to it.
class IAnalyticsReports {
public:
    virtual ~IAnalyticsReports() = default;
    // The reachability monitor saw a change.
    virtual void OnInternetConnectChanged(bool isConnect) = 0;
    // A frame in which the player held a mapped button or a direction.
    virtual void OnPlayerAction() = 0;
    // The signed-in player's id is known: update the user properties with it.
    virtual void UpdateUserProperties(const std::string& userID) = 0;
};

// The in-app web view and the outside links (services/WebviewManager).
class IWebView {
public:
    virtual ~IWebView() = default;
    virtual bool isShow() const = 0;
    virtual void CloseWebView() = 0;
    // Where the news check asks.
    virtual std::string LinkCheckNews() = 0;
};

// The customer-support manager's translations of the support screens (services/ZendeskManager).
class ISupportTexts {
public:
    virtual ~ISupportTexts() = default;
    // The text of `key`, when the support map holds it.
    virtual std::optional<std::string> SupportText(const std::string& key) const = 0;
};

// The main menu's background video (frontend/SlideShowController), as customer support mutes
// and unmutes its sound while the support screens are up.
class IMenuVideo {
public:
    virtual ~IMenuVideo() = default;
    virtual void SetAudioTrackMute(int track, bool mute) = 0;
};

// Controller navigation of menus (input/ControlNavigationHandler).
class IControllerNavigation {
public:
    virtual ~IControllerNavigation() = default;
    // Makes `state` the current screen or dialog of controller navigation.
    virtual void SetNewStateName(engine::GameObject* state) = 0;
};

// The settings dialog (frontend/DialogSettings), as the pause menu and the sign-in buttons use
// the one they opened or were given.
class ISettingsDialog {
public:
    virtual ~ISettingsDialog() = default;
    // Remembers the scene and the clip and shows exactly the listed buttons (all without a
    // list).
    virtual void Preconfigure(
        BaseGameScene* scene, std::shared_ptr<engine::AudioClip> audioClip,
        const std::string& dialogTitle,
        const std::optional<std::vector<EnumCollection::SettingsType>>& settingsTypeActiveList) = 0;
    // Re-reads the texts that follow the settings.
    virtual void _Refresh() = 0;
};

// The newsletter sign-up dialog (frontend/DialogSubscribeNews), as the dialog factory fills it.
class ISubscribeDialog {
public:
    virtual ~ISubscribeDialog() = default;
    // Called with a valid address when the player confirms it.
    virtual void SetOnSubscribe(std::function<void(const std::string&)> action) = 0;
};

// The ROM-version dialog (frontend/DialogSelectGameVersion) that owns LanguageButton rows.
class ILanguageChooser {
public:
    virtual ~ILanguageChooser() = default;
    virtual void OnLanguageSelected(int index) = 0;
};

// The main menu's start dialog (emulation/DialogStartGame): the start region hands it its way
// into play when it opens.
class IStartGameDialog {
public:
    virtual ~IStartGameDialog() = default;
    virtual void SetStartGame(std::function<void(const std::string&)> startGame) = 0;
};

// Announcements of the framework. Listeners stay until they remove themselves.
struct FrameworkEvents {
    // A dialog opened on the current scene (it has joined the scene's dialog stack).
    static inline engine::Event<BaseGameDialog*> dialogOpened;
    // The application singleton was enabled: the app opened.
    static inline engine::Event<> appOpened;
};
