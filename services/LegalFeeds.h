#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/CountryRegulation.h"

// The legal check of the backend client: once per start it fetches the legal-version index,
// withdraws the consent when the legal version changed, and applies a country-regulation table
// for the run (GameConfigs::UpdateCountryIndex): the cached one, the packaged one, or a newer
// one the index announces, downloaded after onDone has run.
//
// Feeds come from the public site named by the "publicSite" setting (https, or http to
// loopback), with the title's "legalFeedSlug"; without one no request is made and the check
// ends as a failed download. Each request has a time-out and a reply size cap; a failed,
// timed-out, oversized or malformed reply is a failed download. The cache is written
// atomically and only with a table that reads as one. Main thread; requests run on the app
// managers' object (where the backend client lives), else on GameManager's.
class LegalFeeds {
public:
    static constexpr const char* kPackagedTable = "Configs/country_regulation";
    static constexpr size_t kMaxReplyBytes = 256 * 1024;
    static inline double timeoutSeconds = 15;

    static std::string FOLDER_DOWNLOAD();
    static std::string FOLDER_LEGALCOUNTRYINDEX();  // with a trailing "/"
    static std::string PATH_LEGAL();
    static std::string PATH_COUNTRYINDEX();

    // "" when the settings name no usable public site.
    static std::string LinkLegalFeedIndex();
    static std::string LinkCountryRegulationIndex();

    // Starts the check and returns; exactly one action runs later on the main thread.
    static void CheckForUpdateLegal(std::function<void()> onDone, std::function<void()> onError);

    // One GET with no extra headers: onError with the transport's text (a network failure, an
    // HTTP error status, the time-out or the size cap), else onDone with the body. Either may
    // be empty. False (and nothing sent, no action run) without an owner object to run on.
    static bool KestrelWebRequestGet(const std::string& uri,
                                     std::function<void(const std::string&)> onError,
                                     std::function<void(const std::string&)> onDone);

    // Applies the table packaged with the app; false when it is missing or malformed.
    static bool ApplyPackagedTable();
};
