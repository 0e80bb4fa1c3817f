#include "frontend/DialogSubscribeNews.h"

#include "framework/MyLocalizationManager.h"

bool DialogSubscribeNews::IsValidEmail(const std::string& email) {
    if (email.empty()) return false;
    const size_t at = email.find('@');
    return at != std::string::npos && at > 0 && email.find('.', at) != std::string::npos;
}

void DialogSubscribeNews::OnButtonOkClicked() {
    PlaySfx(SFX_ID::SELECT);
    const std::string email = emailInputField ? emailInputField->text : std::string();
    if (!IsValidEmail(email)) {
        if (txtError)
            txtError->text = MyLocalizationManager::LoadKey("_SUBSCRIBE_NEWS_EMAIL_INVALID");
        return;
    }
    if (txtError) txtError->text.clear();
    if (auto action = onSubscribe) action(email);
}

void DialogSubscribeNews::OnCloseAllDialog() {
    if (auto* scene = CurrentScene()) scene->CloseAllDialog(this, "");
    if (auto action = closeAction) action("");
}
