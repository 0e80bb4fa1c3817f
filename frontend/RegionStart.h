#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"

class MainMenuScene;

// The main menu's start region: the start button, and StartCorvane, the one way into play.
class RegionStart : public engine::Component {
public:
    // Set by the main menu when its scene object is created.
    engine::Ref<MainMenuScene> _mainMenu;
    // The start button.
    engine::Ref<engine::GameObject> _btnRectTransform;
    // The start dialog (single player, multiplayer, load).
    engine::Prefab prefabStartGame;
    // When false, the rate-us prompt's rate choice does nothing.
    bool wasReleaseSubmitAction = true;

    MainMenuScene* mainMenu() const { return _mainMenu.get(); }
    void SetMainMenu(MainMenuScene* menu);
    engine::GameObject* btnRectTransform() const { return _btnRectTransform.get(); }
    // The main menu's button lock (false without a menu).
    bool lockAllButtons() const;
    void SetLockAllButtons(bool value);

    // The start button (the menu calls it under its button lock): with an offline save
    // waiting, asks whether to resume it or start over; otherwise GoToActionPhase.
    void OnBtnStartClicked();
    // Opens the start dialog when asked, then the rate-us prompt when it is due. `data` is not
    // used.
    void GoToActionPhase(const std::string& data, bool shouldReopenStartGameDialog);
    // Queues to the main thread, so it happens in a later frame: stop the menu music, remove
    // the ad banner and change to the "Game" scene. The play scene reads the play mode and save
    // path the caller left. `data` is not used.
    void StartCorvane(const std::string& data);
    // The resume prompt's answers: play from the offline slot, or delete it and play anew.
    // Both clear the waiting mark.
    void ResumeLocalSave(const std::string& data);
    void StartOver(const std::string& data);
    // Single play from the start; no start path calls it.
    void StartNewGame(const std::string& data);
    // The interstitial before a new single-player game, then play; no start path calls it.
    void ShowNewGameInterstitialAd();
    // The rate-us prompt's answers: the store page (only while wasReleaseSubmitAction), or the
    // contact page (online) after which the start dialog opens again.
    void OpenAppStoreAndStartCorvane(const std::string& data);
    void OpenFeedbackDialog(const std::string& data);
};
