#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

// Shows the console logo of the device's country on its object's image loader: the first
// entry of `region` whose country code matches (ignoring case), else "Textures/logo_vesperon".
// With no entries it changes nothing.
class ConsoleLogoLocalizer : public engine::Component {
public:
    static constexpr const char* kFallbackLogo = "Textures/logo_vesperon";

    struct Region {
        std::string countryCode;
        std::string dataPath;
    };
    std::vector<Region> region;

    // The logo for a country code (what Start shows).
    std::string LogoFor(const std::string& country) const;

    void Start() override;
};
