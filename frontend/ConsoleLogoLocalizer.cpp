/*
 * Picks a logo path by country once, at start, and hands it to the image loader on the same
 * object; the account's country is preferred, and the localization manager's serves when there is
 * no account manager.
 */
#include "frontend/ConsoleLogoLocalizer.h"

#include "backend/AccountManager.h"
#include "common/Strings.h"
#include "framework/MyImageLoader.h"
#include "framework/MyLocalizationManager.h"

std::string ConsoleLogoLocalizer::LogoFor(const std::string& country) const {
    const std::string code = common::Lower(country);
    for (const auto& entry : region)
        if (common::Lower(entry.countryCode) == code) return entry.dataPath;
    return kFallbackLogo;
}

void ConsoleLogoLocalizer::Start() {
    if (region.empty()) return;
    auto* loader = GetComponent<MyImageLoader>();
    if (!loader) return;
    auto* account = AccountManager::instance();
    loader->m_Path = LogoFor(account ? account->Country() : MyLocalizationManager::CountryCode());
    loader->Refresh();
}
