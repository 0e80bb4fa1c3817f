#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "crosspromo/VLQPromoModel.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

// A button that shows one advertised game's icon at a time; a press asks the kit for the
// full-screen view and moves on to the next game. It shows while its content is active.
class VLQPromoUI_LaunchButton : public engine::Component {
public:
    engine::Ref<engine::GameObject> m_Content;
    engine::Ref<engine::Image> m_IconImage;

    bool IsShowing() const;
    // Called by the kit: shows the configuration's first ad (else the first) when its icon is
    // ready.
    void TryActivateLaunchButton(const std::optional<VLQPromoIconConfig>& config,
                                 const std::vector<VLQPromoAd>& ads);
    void TryShow();
    // Bound to the button.
    void LaunchButtonClicked();

    int32_t currentAd() const { return m_currentAd; }
    int32_t impressionCount() const { return m_impressionCount; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void ClearIcon();

    std::optional<VLQPromoIconConfig> m_config;
    std::vector<VLQPromoAd> m_ads;
    int32_t m_currentAd = 0;
    int32_t m_impressionCount = 0;
};
