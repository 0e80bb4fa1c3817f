#pragma once

#include <string>

// Where the promotion kit gets its metadata, read from the app's settings file
// (framework/AppSettings.h: the file AppSettings::SourcePath() names). Every member is a text;
// a missing or unusable one keeps its default.
//
//   "promoMetadataHost"     production metadata host, asked over https at /info;
//                           default "promo.vlq.example"
//   "promoMetadataHostDev"  development metadata host, asked over plain http on port 8080 at
//                           /info (the kit's DevelopmentMode); default "dev-promo.vlq.example"
//   "promoRequestTimeoutSeconds"  time-out of each metadata and image download, default "30"
//
// A host is a name with an optional port ("promo.vlq.example:8443"). For a local server it may
// instead be an origin: "https://host[:port]", or "http://127.0.0.1:port" (plain http to
// anything else than 127.0.0.1 is refused for the production host); /info is put after it.
struct VLQPromoSettings {
    static constexpr const char* kMetadataHost = "promoMetadataHost";
    static constexpr const char* kMetadataHostDev = "promoMetadataHostDev";
    static constexpr const char* kRequestTimeout = "promoRequestTimeoutSeconds";
    static constexpr const char* kPath = "/info";
    static constexpr const char* kDevelopmentPort = "8080";

    std::string metadataHost = "promo.vlq.example";
    std::string metadataHostDev = "dev-promo.vlq.example";
    double requestTimeoutSeconds = 30;

    // The settings of the current settings file (defaults where it gives none).
    static VLQPromoSettings Load();

    std::string ProductionURL() const;   // https://host/info, or the origin + /info
    std::string DevelopmentURL() const;  // http://host:8080/info, or the origin + /info
};
