/*
 * Opens the help centre in the shared web view and draws an immediate-mode button over it. Awake
 * prepares the button's place and style from the web view's bar height. OnHelpCenterClicked hands
 * DrawCreateRequest to the web view as its GUI action, and a press there closes the page and runs
 * createRequestAction. The callbacks hold a Ref to the dialog and test it first, since they can be
 * called after the dialog is gone.
 */
#include "services/DialogCustomerSupport.h"

#include "engine/io/Device.h"
#include "framework/CorvaneDebug.h"
#include "framework/GameManager.h"
#include "framework/NetworkManager.h"
#include "platform/sdk/WebViewObject.h"
#include "services/SupportSettings.h"
#include "services/WebviewManager.h"

std::string DialogCustomerSupport::HelpCenterLink() {
    const SiteSettings s = SiteSettings::Load();
    return s.helpDeskSite + "/hc/en-us/categories/" + s.faqCategoryNumber();
}

void DialogCustomerSupport::Awake() {
    BaseGameDialog::Awake();
    const float bar = WebviewManager::BarHeight();
    // The button starts a quarter of the way down the screen at its left edge; a bar of 60 makes
    // it 240 wide and 60 high.
    buttonRect = {0, static_cast<float>(engine::Screen::height()) / 4, 4 * bar, bar};
    // A style assigned beforehand is kept.
    if (!buttonStyle) {
        engine::GUIStyle style;
        style.normalBackground = _textureCreateRequest;
        style.activeBackground = _textureFocusedCreateRequest;
        style.normalTextColor = engine::Color::white();
        style.activeTextColor = engine::Color::white();
        // The cast drops the fraction: a bar of 60 gives 33, one of 50 gives 29.
        style.fontSize = static_cast<int>(bar / 3 + 13);
        style.alignment = engine::TextAnchor::MiddleCenter;
        style.bold = true;
        buttonStyle = style;
    }
}

void DialogCustomerSupport::OnHelpCenterClicked() {
    if (!NetworkManager::IsConnect()) {
        if (auto* gm = GameManager::instance()) {
            engine::Ref<DialogCustomerSupport> self(this);
            gm->CreateNoInternetDialog(
                "",
                [self](const std::string&) {
                    // The retry runs the whole method again, so the connection is checked afresh.
                    if (self) self->OnHelpCenterClicked();
                },
                nullptr, true);
        }
        return;
    }
    PlaySfx(SFX_ID::OPEN);
    auto* web = WebviewManager::instance();
    if (!web) return;
    engine::Ref<DialogCustomerSupport> self(this);
    web->Show(HelpCenterLink(), nullptr, [self] {
        if (self) self->DrawCreateRequest();
    });
}

void DialogCustomerSupport::DrawCreateRequest() {
    auto* web = WebviewManager::instance();
    platform::sdk::WebViewObject* view = web ? web->webViewObject() : nullptr;
    // Nothing is drawn until the page reports 100, nor when the web view or the style is absent.
    if (!view || view->Progress() < 100 || !buttonStyle) return;
    if (engine::GUI::Button(buttonRect, "Create Request", *buttonStyle)) {
        web->CloseWebView();
        OnCreateRequestClicked();
    }
}

void DialogCustomerSupport::OnCreateRequestClicked() {
    CorvaneDebug::Log("[DialogCustomerSupport] create request");
    // Runs a copy, so the action may replace the member while it is running.
    if (auto action = createRequestAction) action();
}

void DialogCustomerSupport::OnMyTicketsClicked() {
    CorvaneDebug::Log("[DialogCustomerSupport] my tickets");
    if (auto action = myTicketsAction) action();
}
