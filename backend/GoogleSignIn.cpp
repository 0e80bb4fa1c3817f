/*
 * Paints a sign-in button from the current session state and turns a press into a request to sign
 * in or out. The painting and the offline prompt are static and work on their arguments, which
 * lets GameCenterSignIn share them. An answer merely sets isUpdate; Update then reads the state
 * anew, so the flag that came with the answer is not what gets shown.
 */
#include "backend/GoogleSignIn.h"

#include <utility>

#include "backend/ServicesManager.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"

bool GoogleSignIn::IsSignedIn() {
    auto* services = ServicesManager::instance();
    return services && services->hasSignedInBefore && services->isAccessTokenValid() &&
           services->IsUserSignIn();
}

void GoogleSignIn::ShowState(engine::GameObject* signedObj, engine::Image* image,
                             engine::Text* text,
                             const std::vector<std::shared_ptr<engine::Sprite>>& colorStates,
                             BaseGameDialog* dialogSettings, const char* signedOutLabelKey) {
    const bool isSigned = IsSignedIn();
    if (signedObj) signedObj->SetActive(isSigned);
    if (text)
        text->text =
            MyLocalizationManager::LoadKey(isSigned ? "_SIGN_IN_LOG_OUT" : signedOutLabelKey);
    const size_t state = isSigned ? 1 : 0;
    // A missing sprite leaves the image as it is: with one sprite in the list, the signed-in index
    // 1 fails the test 1 < 1.
    if (image && state < colorStates.size()) image->sprite = colorStates[state];
    if (auto* settings = dynamic_cast<ISettingsDialog*>(dialogSettings)) settings->_Refresh();
}

void GoogleSignIn::OnEnable() {
    isUpdate = true;
}

void GoogleSignIn::Update() {
    if (!isUpdate) return;
    ShowState(signedObj.get(), image.get(), text.get(), colorStates, dialogSettings.get(),
              "_SIGN_IN_GOOGLE");
    isUpdate = false;
}

void GoogleSignIn::OnButtonClick(bool) {
    engine::Ref<GoogleSignIn> self(this);
    if (NetworkManager::IsConnect()) {
        if (auto* services = ServicesManager::instance())
            services->PlatformSignin([self](bool isSigned) {
                if (self) self->UpdateButtonName(isSigned);
            });
        return;
    }
    // The retried press checks the connection itself, so retrying while still offline brings the
    // dialog up again.
    AskForConnection([self](bool connected) {
        if (self) self->OnButtonClick(connected);
    });
}

void GoogleSignIn::AskForConnection(std::function<void(bool)> retry) {
    // Set before the dialog is created, so that a retry pressed there finds it.
    if (auto* network = NetworkManager::instance()) network->onRetryCallback = std::move(retry);
    if (auto* gm = GameManager::instance())
        gm->CreateNoInternetSignInRequiredDialog(
            [](const std::string& data) {
                if (auto* network = NetworkManager::instance()) network->OnConnectionRetry(data);
            },
            nullptr, "", true);
}

void GoogleSignIn::UpdateButtonName(bool) {
    isUpdate = true;
}
