#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/VLQPromoModel.h"
#include "engine/core/Component.h"

class VLQPromoUI_FullScreenView;

// Where an app places the full-screen view: it registers with the kit, shows the view when
// asked and closes it by its close button or the back key.
class VLQPromoUI_FullScreenPlacement : public engine::Component {
public:
    engine::Ref<VLQPromoUI_FullScreenView> m_FullScreenView;

    bool IsShowing() const;
    void Show(const std::vector<VLQPromoAd>& ads, int32_t firstAd,
              const std::optional<std::string>& buttonText);
    // Bound to the close button.
    void CloseButtonClicked();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
};
