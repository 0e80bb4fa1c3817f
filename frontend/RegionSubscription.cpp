/*
 * Takes a newsletter sign-up from the button to the backend's answer. The dialog hands its address
 * to OnSubscribe, which opens a spinner and sends the request. Both answers close that spinner,
 * and success also closes the dialog remembered in dialogSubscribe.
 */
#include "frontend/RegionSubscription.h"

#include "backend/AccountDialogs.h"
#include "backend/AccountManager.h"
#include "backend/CorvaneSDK.h"
#include "engine/net/Url.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/NetworkManager.h"
#include "frontend/DialogSubscribeNews.h"

std::string RegionSubscription::EscapeMail(const std::string& mail) {
    const std::string escaped = engine::net::EncodeComponent(mail);
    std::string out;
    // Each dot grows by two characters, so 8 spare ones cover four dots without a reallocation.
    out.reserve(escaped.size() + 8);
    for (char c : escaped) {
        if (c == '.')
            out += "%2E";
        else
            out += c;
    }
    return out;
}

void RegionSubscription::UpdateSignUpButtonVisibility() {
    auto* account = AccountManager::instance();
    // A missing account manager counts as under age, so the button stays hidden when the age
    // cannot be read.
    const bool underage =
        !account || account->AgeType() == static_cast<int>(GameConfigs::TYPE_AGE::underage);
    if (_btnSignUp) _btnSignUp->SetActive(!underage);
}

void RegionSubscription::OnBtnSignUpPressed(const std::string&) {
    auto* gm = GameManager::instance();
    if (!gm) return;
    engine::Ref<RegionSubscription> self(this);
    if (!NetworkManager::IsConnect()) {
        gm->CreateNoInternetDialog(
            "",
            [self](const std::string& data) {
                if (self) self->OnBtnSignUpPressed(data);
            },
            nullptr, true);
        return;
    }
    BaseGameDialog* dialog = gm->CreateSubscribeDialog(
        "",
        [self](const std::string& mail) {
            if (self) self->OnSubscribe(mail);
        },
        nullptr);
    // Null when no dialog was created or it is of another type; the success handler tests for
    // that.
    dialogSubscribe = engine::Ref<DialogSubscribeNews>(dynamic_cast<DialogSubscribeNews*>(dialog));
}

void RegionSubscription::OnSubscribe(const std::string& data) {
    account_dialogs::OpenRememberedLoading("_DIALOG_LOADING");
    auto* sdk = CorvaneSDK::instance();
    engine::Ref<RegionSubscription> self(this);
    auto succeed = [self](const std::string& status) {
        if (self) self->OnSucceedSubscribeNews(status);
    };
    auto failed = [self](const std::string& title, const std::string& detail) {
        if (self) self->OnFailSubscribeNews(title, detail);
    };
    // Uses the same handler as a failed request, so the spinner opened above is closed and "102"
    // is shown.
    if (!sdk) {
        failed("102", "no backend client");
        return;
    }
    sdk->sendSubcriberMail(EscapeMail(data), succeed, failed);
}

void RegionSubscription::OnSucceedSubscribeNews(const std::string&) {
    account_dialogs::CloseRememberedLoading();
    if (auto* account = AccountManager::instance())
        account->SetHasRequestedToHideSubscribeDialog(true);
    if (dialogSubscribe) dialogSubscribe->OnCloseClicked("");
}

void RegionSubscription::OnFailSubscribeNews(const std::string& title, const std::string&) {
    account_dialogs::CloseRememberedLoading();
    if (auto* gm = GameManager::instance()) gm->CreateConfirmationDialog("", title, false, nullptr);
}
