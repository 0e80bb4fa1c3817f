/*
 * Sets up the legal lines and buttons, and opens the links behind them. Each link button first
 * asks the network manager whether there is a connection. Online, the link goes through the https
 * check to the browser; offline, the button's own handler is stored as the retry and the
 * no-internet dialog opens, so trying again repeats the press.
 */
#include "frontend/DialogInformation.h"

#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/net/Url.h"
#include "framework/DialogOpener.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "framework/StringFormat.h"
#include "frontend/ConsentDialogs.h"
#include "services/WebviewManager.h"

// The callback is stored before the dialog opens, so the dialog's button finds it in place.
// Without a network manager the callback is dropped, but the dialog still opens.
void ShowConnectionError(std::function<void(bool)> onRetryCallback) {
    if (auto* network = NetworkManager::instance())
        network->onRetryCallback = std::move(onRetryCallback);
    if (auto* gm = GameManager::instance())
        gm->CreateNoInternetDialog(
            "",
            [](const std::string& data) {
                // The manager is looked up at the press rather than captured when the dialog is
                // made.
                if (auto* n = NetworkManager::instance()) n->OnConnectionRetry(data);
            },
            nullptr, true);
}

void OpenExternalLink(const std::string& url) {
    if (!engine::net::IsHttps(url)) {
        engine::Log::Error("[Links] a link that is not https is not opened");
        return;
    }
    engine::Application::OpenURL(url);
}

namespace {

void PlayOpen() {
    if (!BaseGameScene::SoundOn()) return;
    if (auto* scene = BaseGameDialog::CurrentScene()) scene->PlaySfx(SFX_ID::OPEN);
}

template <class Handler>
std::function<void(bool)> Retry(DialogInformation* dialog, Handler handler) {
    // The dialog is tested when the retry runs, so a retry that outlives it does nothing. The
    // reported result is ignored because the handler asks for the connection again, and if still
    // offline stores a new retry.
    return [self = engine::Ref<DialogInformation>(dialog), handler](bool) {
        if (self) (self.get()->*handler)(true);
    };
}

}  // namespace

void DialogInformation::Start() {
    BaseGameDialog::Start();
    if (_btnFAQ) _btnFAQ->gameObject()->SetActive(false);
    if (_btnPrivacyPolicy) _btnPrivacyPolicy->gameObject()->SetActive(true);
    if (_btnTermOfService) _btnTermOfService->gameObject()->SetActive(true);
    if (_btnFps) _btnFps->gameObject()->SetActive(false);
    if (_btnConsume) _btnConsume->gameObject()->SetActive(false);
    if (_textLegal)
        _textLegal->text = StringFormat(MyLocalizationManager::LoadKey("_TOLVO_LEGAL_LINES"),
                                        GameConfigs::gameName);
}

void DialogInformation::OnBtnCreditsClicked() {
    if (auto* gm = GameManager::instance())
        if (auto* opener = gm->DIALOG_OPENER(); opener && _prefabDialogCredit)
            opener->OpenDialog(_prefabDialogCredit, "");
    PlayOpen();
}

// The unnamed flag only gives the handler the signature that Retry calls; it has no effect here.
void DialogInformation::OnBtnPrivacyPolicyPolicyClicked(bool) {
    if (NetworkManager::IsConnect())
        OpenExternalLink(ConsentLinks::Privacy());
    else
        ShowConnectionError(Retry(this, &DialogInformation::OnBtnPrivacyPolicyPolicyClicked));
    PlayOpen();
}

void DialogInformation::OnBtnTermsOfServiceClicked(bool) {
    if (NetworkManager::IsConnect())
        OpenExternalLink(ConsentLinks::Terms());
    else
        ShowConnectionError(Retry(this, &DialogInformation::OnBtnTermsOfServiceClicked));
    PlayOpen();
}

void DialogInformation::OnBtnFAQClicked(bool) {
    if (NetworkManager::IsConnect()) {
        // With no web view manager or an empty FAQ link nothing opens, though the sound still
        // plays.
        if (auto* web = WebviewManager::instance(); web && !web->LinkFAQ().empty())
            OpenExternalLink(web->LinkFAQ());
    } else {
        ShowConnectionError(Retry(this, &DialogInformation::OnBtnFAQClicked));
    }
    PlayOpen();
}
