/*
 * Sends each link press either to an in-app page or help centre window, or, when offline, to the
 * connection error with a callback that runs the same handler again. The ad choice takes a longer
 * path: the customize dialog closes into either a confirmation or directly into a closing notice,
 * and the string given at close decides whether that notice appears. Callbacks hold a Ref to the
 * menu and test it before use, because they run after the handler that made them has returned.
 */
#include "frontend/DialogSubmenu.h"

#include "backend/AccountManager.h"
#include "engine/core/Log.h"
#include "engine/net/Url.h"
#include "framework/DialogOpener.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "frontend/ConsentDialogs.h"
#include "frontend/DialogInformation.h"
#include "services/WebviewManager.h"
#include "services/ZendeskManager.h"

namespace {

void PlayOpen() {
    if (!BaseGameScene::SoundOn()) return;
    if (auto* scene = BaseGameDialog::CurrentScene()) scene->PlaySfx(SFX_ID::OPEN);
}

// Gives null for an unset template, a missing GameManager or a missing opener, so callers must
// test the result before setting closeAction or the close flags.
BaseGameDialog* OpenTemplate(const engine::Prefab& dialogTemplate, const std::string& data) {
    if (!dialogTemplate) return nullptr;
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    return opener ? opener->OpenDialog(dialogTemplate, data) : nullptr;
}

// Binds one handler to this menu. The callback ignores its own argument and passes true, which the
// handlers also ignore: they ask NetworkManager again, so a retry made while still offline shows
// the connection error once more.
std::function<void(bool)> Retry(DialogSubmenu* dialog, void (DialogSubmenu::*handler)(bool)) {
    return [self = engine::Ref<DialogSubmenu>(dialog), handler](bool) {
        if (self) (self.get()->*handler)(true);
    };
}

void ShowInApp(const std::string& url) {
    if (!engine::net::IsHttps(url)) {
        engine::Log::Error("[DialogSubmenu] a link that is not https is not opened");
        return;
    }
    if (auto* web = WebviewManager::instance()) web->Show(url);
}

void OpenSupport(HelpCenterWindow window) {
    if (auto* support = ZendeskManager::instance()) support->OpenHelpCenter(window);
}

}  // namespace

void DialogSubmenu::OpenPP(bool) {
    if (NetworkManager::IsConnect())
        ShowInApp(ConsentLinks::Privacy());
    else
        ShowConnectionError(Retry(this, &DialogSubmenu::OpenPP));
    // Runs on both branches, so the open sound also accompanies the connection error.
    PlayOpen();
}

void DialogSubmenu::OpenTou(bool) {
    if (NetworkManager::IsConnect())
        ShowInApp(ConsentLinks::Terms());
    else
        ShowConnectionError(Retry(this, &DialogSubmenu::OpenTou));
    PlayOpen();
}

void DialogSubmenu::OpenHelpCenter(bool) {
    if (NetworkManager::IsConnect())
        OpenSupport(HelpCenterWindow::FAQ);
    else
        ShowConnectionError(Retry(this, &DialogSubmenu::OpenHelpCenter));
}

void DialogSubmenu::OpenRequest(bool) {
    if (NetworkManager::IsConnect())
        OpenSupport(HelpCenterWindow::Request);
    else
        ShowConnectionError(Retry(this, &DialogSubmenu::OpenRequest));
}

void DialogSubmenu::OpenMyTicket(bool) {
    if (NetworkManager::IsConnect())
        OpenSupport(HelpCenterWindow::Ticket);
    else
        ShowConnectionError(Retry(this, &DialogSubmenu::OpenMyTicket));
}

void DialogSubmenu::OpenInterestBaseAds() {
    ShowAdvertisingConsent();
}

void DialogSubmenu::ShowAdvertisingConsent() {
    // "submenu" travels as the dialog's data and is the value ShowRestart looks for when a close
    // result comes back.
    BaseGameDialog* dialog = OpenTemplate(customizeData, "submenu");
    if (!dialog) return;
    auto* account = AccountManager::instance();
    // Decided once, at opening, and captured by value. Only midage under ccpa gets the extra
    // confirmation; without an account the result is false and closing goes to ShowRestart.
    const bool confirm = account &&
                         account->AgeType() == static_cast<int>(GameConfigs::TYPE_AGE::midage) &&
                         GameConfigs::SavedCountryType() == GameConfigs::TYPE_COUNTRY_INDEX::ccpa;
    engine::Ref<DialogSubmenu> self(this);
    dialog->closeAction = [self, confirm](const std::string& data) {
        if (!self) return;
        if (confirm)
            self->ShowConfirmation(data);
        else
            self->ShowRestart(data);
    };
    // Both indirect ways out are shut, so the player has to leave through the dialog itself.
    dialog->SetCanBeClosedIndirectly(false);
    dialog->SetCanBeClosedByPhysicalBackBtn(false);
}

void DialogSubmenu::ShowConfirmation(const std::string& data) {
    if (!NetworkManager::IsConnect()) return;
    // With anonymous tracking and generic ads already set, the confirmation is skipped and the
    // data goes on unchanged.
    if (GameConfigs::IsAnonymousTracking() && GameConfigs::IsAdTypeGeneric()) {
        ShowRestart(data);
        return;
    }
    BaseGameDialog* dialog = OpenTemplate(dialogConfirmationTemplate, data);
    if (!dialog) return;
    dialogConfirmation = engine::Ref<BaseGameDialog>(dialog);
    engine::Ref<DialogSubmenu> self(this);
    // The confirmation's own close result, not the data it was opened with, goes to ShowRestart.
    dialog->closeAction = [self](const std::string& result) {
        if (self) self->ShowRestart(result);
    };
    dialog->SetCanBeClosedByPhysicalBackBtn(false);
    dialog->SetCanBeClosedIndirectly(false);
}

void DialogSubmenu::ShowRestart(const std::string& data) {
    // Any result other than "submenu" ends the flow without a notice, as does a connection lost in
    // the meantime.
    if (!NetworkManager::IsConnect() || data != "submenu") return;
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialogNoButton(
            "", MyLocalizationManager::LoadKey("LEGAL_AD_SETTING_INTERST_BASE_ADS"),
            MyLocalizationManager::LoadKey("LEGAL_AD_SETTING_PREFERENCE_CHANGE"),
            static_cast<int>(engine::TextAnchor::UpperCenter));
}

void DialogSubmenu::OnDestroy() {
    // Unset buttons give a null pointer and are skipped; the base class cleans up last.
    for (engine::Button* button :
         {btnPp.get(), btnTou.get(), btnMyTicket.get(), btnHelpCenter.get(),
          btnInterestBaseAds.get(), btnLicenses.get()})
        if (button) button->onClick.RemoveAllListeners();
    BaseGameDialog::OnDestroy();
}
