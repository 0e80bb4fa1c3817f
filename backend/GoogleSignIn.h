#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"

// The settings dialog's sign-in button for the platform's game services: shows whether the
// player is signed in and signs in or out. Fields are scene data.
class GoogleSignIn : public engine::Component {
public:
    engine::Ref<engine::GameObject> signedObj;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    // The dialog that holds the button; a settings dialog is refreshed with the button.
    engine::Ref<BaseGameDialog> dialogSettings;
    // 0 not signed in, 1 signed in.
    std::vector<std::shared_ptr<engine::Sprite>> colorStates;
    bool isUpdate = false;

    void OnEnable() override;
    void Update() override;
    // The button's action; `isConnected` is not used.
    void OnButtonClick(bool isConnected);
    void UpdateButtonName(bool isSigned);

    // Signed in as the buttons show it: a backend login on this device, a valid token and an
    // authenticated platform user.
    static bool IsSignedIn();
    // Shows the state; `signedInLabelKey` / `signedOutLabelKey` name the label texts.
    static void ShowState(engine::GameObject* signedObj, engine::Image* image, engine::Text* text,
                          const std::vector<std::shared_ptr<engine::Sprite>>& colorStates,
                          BaseGameDialog* dialogSettings, const char* signedOutLabelKey);
    // Offline: the no-internet sign-in-required dialog, whose retry runs `retry` with the
    // connection's state.
    static void AskForConnection(std::function<void(bool)> retry);
};
