/*
 * Drives one icon placement. Enabling it hides the content and registers with VLQPromo, which
 * later passes in a configuration and ads; the chosen ad's icon is then requested, shown and
 * reported. A click asks for the full-screen view and steps to the next ad. The sprite on the
 * image is on loan from VLQPromo, so it is handed back before another is requested and when the
 * component is disabled.
 */
#include "crosspromo/VLQPromoUI_LaunchButton.h"

#include "crosspromo/VLQPromo.h"

bool VLQPromoUI_LaunchButton::IsShowing() const {
    return m_Content && m_Content->activeInHierarchy();
}

void VLQPromoUI_LaunchButton::OnEnable() {
    if (m_Content) m_Content->SetActive(false);
    m_impressionCount = 0;
    VLQPromo::LaunchButtonPlacementActive(this);
}

void VLQPromoUI_LaunchButton::OnDisable() {
    if (m_Content) m_Content->SetActive(false);
    ClearIcon();
    VLQPromo::LaunchButtonPlacementInactive(this);
}

void VLQPromoUI_LaunchButton::ClearIcon() {
    engine::Image* icon = m_IconImage.get();
    if (!icon || !icon->sprite) return;
    // The sprite leaves the image before it is released, so the image no longer refers to a
    // texture that has been handed back.
    auto sprite = std::move(icon->sprite);
    icon->sprite = nullptr;
    icon->SetEnabled(false);
    VLQPromo::ReleaseIconTexture(sprite);
}

void VLQPromoUI_LaunchButton::TryActivateLaunchButton(
    const std::optional<VLQPromoIconConfig>& config, const std::vector<VLQPromoAd>& ads) {
    m_config = config;
    m_ads = ads;
    if (!m_config || m_ads.empty()) return;
    // Without a name match the first ad stays chosen: for ads A, B, C, a FirstAd of B gives 1 and
    // an unknown name gives 0.
    m_currentAd = 0;
    for (size_t i = 0; i < m_ads.size(); ++i)
        if (m_config->FirstAd && m_ads[i].Name == *m_config->FirstAd) {
            m_currentAd = static_cast<int32_t>(i);
            break;
        }
    TryShow();
}

void VLQPromoUI_LaunchButton::TryShow() {
    ClearIcon();
    if (m_currentAd < 0 || m_currentAd >= static_cast<int32_t>(m_ads.size())) return;
    const VLQPromoAd& ad = m_ads[m_currentAd];
    auto sprite = VLQPromo::RequestIconTexture(ad.IconTexture);
    if (!sprite) return;  // still downloading: nothing changes
    if (engine::Image* icon = m_IconImage.get()) {
        icon->sprite = std::move(sprite);
        icon->SetEnabled(true);
    } else {
        VLQPromo::ReleaseIconTexture(sprite);
    }
    if (m_Content) m_Content->SetActive(true);
    VLQPromo::OnShowLaunchButton(ad, m_impressionCount);
    // Raised after the report, so the first show since OnEnable is reported as 0.
    ++m_impressionCount;
}

void VLQPromoUI_LaunchButton::LaunchButtonClicked() {
    // The request carries the index of the ad that was pressed, so it must come before the step to
    // the next one.
    VLQPromo::FullScreenViewRequestedFromLaunchButton(m_currentAd);
    if (m_ads.size() > 1) {
        // Wraps at the end: with three ads, 2 goes back to 0. A single ad stays up and counts no
        // new impression.
        m_currentAd = m_currentAd + 1 >= static_cast<int32_t>(m_ads.size()) ? 0 : m_currentAd + 1;
        TryShow();
    }
}
