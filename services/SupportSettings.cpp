/*
 * Fills two plain settings objects, one for the sites and one for the support desk, from a single
 * reading of the settings each. Text and Id take care of absent or unusable values, so Load always
 * returns an object; callers see "" or 0 where a setting gave nothing.
 */
#include "services/SupportSettings.h"

#include <charconv>
#include <map>
#include <optional>

#include "engine/core/Log.h"
#include "framework/AppSettings.h"

namespace {

using Members = std::map<std::string, std::optional<std::string>>;

// The fallback replaces a missing setting or one without a value. A setting present as "" is
// returned as "", not replaced.
std::string Text(const Members& m, const char* key, const std::string& fallback = "") {
    auto it = m.find(key);
    return it != m.end() && it->second ? *it->second : fallback;
}

int64_t Id(const Members& m, const char* key) {
    const std::string text = Text(m, key);
    int64_t v = 0;
    // The whole text must be the number. "12a" stops before the "a" and is refused, as are "-5",
    // "0", a leading space and a number too large for 64 bits. Each gives 0, which no valid id can
    // be.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v <= 0) {
        engine::Log::Warning(std::string("[Support] the setting \"") + key +
                             "\" is missing or not a positive whole number");
        return 0;
    }
    return v;
}

}  // namespace

std::string SiteSettings::faqCategoryNumber() const {
    // Takes the leading digits only: "123-billing" gives "123", while "billing" and an empty
    // category give "".
    size_t n = 0;
    while (n < faqCategory.size() && faqCategory[n] >= '0' && faqCategory[n] <= '9') ++n;
    return faqCategory.substr(0, n);
}

SiteSettings SiteSettings::Load() {
    const Members m = AppSettings::ReadMembers();
    SiteSettings s;
    s.publicSite = Text(m, kPublicSite);
    while (!s.publicSite.empty() && s.publicSite.back() == '/') s.publicSite.pop_back();
    // The one text here with a default of its own; the others are "" when unset.
    s.helpDeskSite = Text(m, kHelpDeskSite, "https://help.varnhold.example");
    s.faqCategory = Text(m, kFaqCategory);
    s.shopSite = Text(m, kShopSite);
    s.shopSlug = Text(m, kShopSlug);
    s.shopMaker = Text(m, kShopMaker);
    s.shopName = Text(m, kShopName);
    s.feedSlug = Text(m, kFeedSlug);
    return s;
}

SupportSettings SupportSettings::Load() {
    const Members m = AppSettings::ReadMembers();
    SupportSettings s;
    s.appId = Text(m, kAppId);
    s.clientId = Text(m, kClientId);
    s.deskAddress = Text(m, kDeskAddress);
    // Each id is checked separately, so a bad one logs its own name and leaves the others usable.
    s.fieldAdvertisingId = Id(m, "supportFieldAdvertisingId");
    s.fieldPlayerId = Id(m, "supportFieldPlayerId");
    s.fieldGdpr = Id(m, "supportFieldGdpr");
    s.fieldDeviceModel = Id(m, "supportFieldDeviceModel");
    s.fieldOperatingSystem = Id(m, "supportFieldOperatingSystem");
    s.fieldGameName = Id(m, "supportFieldGameName");
    s.fieldGameVersion = Id(m, "supportFieldGameVersion");
    s.fieldTypeAge = Id(m, "supportFieldTypeAge");
    s.helpCenterCategoryId = Id(m, kHelpCenterCategory);
    s.gameTag = Text(m, kGameTag);
    s.toastPluginClass = Text(m, kToastPluginClass);
    return s;
}
