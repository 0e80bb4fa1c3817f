#pragma once

#include <memory>
#include <string>

#include "backend/AccountManager.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/BaseGameDialog.h"
#include "framework/FrameworkSeams.h"

class DialogLoading;

// What the main menu's start button opens when no offline save waits: single play, two-player
// play on the local network, and loading a saved slot (through the slot dialog, after waiting
// for a running cloud sync). A game-version button exists but stays hidden.
//
// What the template sets: the three dialog templates, the buttons, the flag image with one
// sprite per ROM language, and the controls bound to the handlers. Its opener (the main menu's
// start region) hands it the way into play; the slot dialog it opens gets that way too.
class DialogStartGame : public BaseGameDialog, public IStartGameDialog {
public:
    static constexpr float kButtonLockSeconds = 0.5f;
    static constexpr const char* kLocal = "LOCAL";

    engine::Prefab dialogSaveLoadTemplate;
    // The two-player menu (DialogMultiplayer), opened with "LOCAL".
    engine::Prefab dialogMultiplayerTemplate;
    engine::Prefab dialogSelectGameVersionTemplate;
    engine::Ref<engine::Button> _btnMulti;
    engine::Ref<engine::Button> _btnLoad;
    engine::Ref<engine::Button> _btnGameVersion;
    engine::Ref<engine::Image> _imgGameVersion;
    std::shared_ptr<engine::Sprite> sprite_en, sprite_fr, sprite_de, sprite_es, sprite_us,
        sprite_eu, sprite_jp;
    engine::Ref<DialogLoading> dialogSyncing;
    // Starts play from the main menu (the start region's StartCorvane).
    TextAction startGame;

    void SetStartGame(TextAction action) override { startGame = std::move(action); }

    void OnEnable() override;
    void Update() override;

    // ---- controls
    void OnSinglePlayClicked();
    void OnMultiplayPlayClicked();
    void OnLoadButtonClicked(const std::string& data);
    void OnGameVersionButtonClicked(const std::string& data);

    void _ShowDialogLoadSave(const std::string& data);
    void _OnSaveSyncSuccess();
    void _OnSaveSyncFail(AccountManager::ESaveSyncingError error);
    void _OnClickSyncAgain(const std::string& data);

private:
    void RegisterSyncCallbacks();
    void OpenSyncSpinner();
    void FinishSyncSpinner();
    BaseGameDialog* Open(const engine::Prefab& dialogTemplate, const std::string& data,
                         const std::function<void(BaseGameDialog&)>& prepare = nullptr);
};
