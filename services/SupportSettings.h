#pragma once

#include <cstdint>
#include <string>

// What the links, the web view and customer support read of the settings file
// (framework/AppSettings). The support credentials are never logged or shown; a missing or
// malformed setting is logged by name only.
struct SiteSettings {
    static constexpr const char* kPublicSite = "publicSite";
    static constexpr const char* kHelpDeskSite = "helpDeskSite";
    static constexpr const char* kFaqCategory = "helpDeskFaqCategory";
    static constexpr const char* kShopSite = "shopSite";
    static constexpr const char* kShopSlug = "shopSlug";
    static constexpr const char* kShopMaker = "shopMaker";
    static constexpr const char* kShopName = "shopName";
    static constexpr const char* kFeedSlug = "legalFeedSlug";

    // The public site the feeds are fetched from; "" (the default) fetches none. Links the
    // URL table names on the packaged public site move to it.
    std::string publicSite;
    std::string helpDeskSite;
    // The product family's FAQ category: its number, a hyphen and its name.
    std::string faqCategory;
    std::string shopSite, shopSlug, shopMaker, shopName;
    std::string feedSlug;

    // The FAQ category's number (its digits before the first hyphen).
    std::string faqCategoryNumber() const;
    static SiteSettings Load();
};

struct SupportSettings {
    static constexpr const char* kAppId = "supportAppId";
    static constexpr const char* kClientId = "supportClientId";
    static constexpr const char* kDeskAddress = "supportDeskAddress";
    static constexpr const char* kHelpCenterCategory = "supportHelpCenterCategoryId";
    static constexpr const char* kGameTag = "supportGameTag";
    static constexpr const char* kToastPluginClass = "supportToastPluginClass";

    std::string appId, clientId;
    std::string deskAddress;  // "" for the local desk in the data directory
    // The help desk's ticket-field ids (0 when the setting is missing).
    int64_t fieldAdvertisingId = 0, fieldPlayerId = 0, fieldGdpr = 0, fieldDeviceModel = 0,
            fieldOperatingSystem = 0, fieldGameName = 0, fieldGameVersion = 0, fieldTypeAge = 0;
    int64_t helpCenterCategoryId = 0;
    std::string gameTag;
    std::string toastPluginClass;

    static SupportSettings Load();
};
