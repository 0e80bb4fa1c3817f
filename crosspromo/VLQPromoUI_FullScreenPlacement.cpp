/*
 * Connects the full-screen view with the kit: the object registers itself on waking and
 * unregisters when destroyed. In between it fills and activates the view on request, and hides it
 * again when the button or key closes it.
 */
#include "crosspromo/VLQPromoUI_FullScreenPlacement.h"

#include "crosspromo/VLQPromo.h"
#include "crosspromo/VLQPromoUI_FullScreenView.h"
#include "engine/input/InputDevice.h"

bool VLQPromoUI_FullScreenPlacement::IsShowing() const {
    // A view under an inactive parent counts as not showing.
    auto* view = m_FullScreenView.get();
    return view && view->gameObject()->activeInHierarchy();
}

void VLQPromoUI_FullScreenPlacement::Awake() {
    VLQPromo::RegisterFullScreenView(this);
}

void VLQPromoUI_FullScreenPlacement::OnDestroy() {
    VLQPromo::UnregisterFullScreenView(this);
}

void VLQPromoUI_FullScreenPlacement::OnEnable() {
    if (auto* view = m_FullScreenView.get()) view->gameObject()->SetActive(false);
}

void VLQPromoUI_FullScreenPlacement::Update() {
    if (!IsShowing()) return;
    auto* keyboard = engine::Keyboard::current();
    if (keyboard && keyboard->escapeKey().wasReleasedThisFrame()) CloseButtonClicked();
}

void VLQPromoUI_FullScreenPlacement::Show(const std::vector<VLQPromoAd>& ads, int32_t firstAd,
                                          const std::optional<std::string>& buttonText) {
    auto* view = m_FullScreenView.get();
    if (!view) return;
    // The view is filled while still inactive, so its pages are set before it appears.
    view->WillShow(ads, firstAd, buttonText);
    view->gameObject()->SetActive(true);
}

void VLQPromoUI_FullScreenPlacement::CloseButtonClicked() {
    // Hidden before the kit is told, so IsShowing is already false during that call.
    if (auto* view = m_FullScreenView.get()) view->gameObject()->SetActive(false);
    VLQPromo::CloseFullScreenViewClicked();
}
