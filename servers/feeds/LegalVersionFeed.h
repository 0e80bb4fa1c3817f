#pragma once

#include <string>

#include "servers/feeds/FeedServer.h"

namespace vh::servers {

// The legal-version index ("action=legals2-version", any "game") and the country-regulation
// table ("action=agegate") of the public site, at kAdminAjaxPath.
inline constexpr const char* kLegalIndexRoute = "legal-index";
inline constexpr const char* kCountryTableRoute = "country-table";

// {"L": legal, "C": country}.
std::string LegalIndexJson(int legal, int country);
// A small table in the publisher's layout: a "default" entry of age 13, "us" under ccpa with
// 13 and 16, "de" under consent with 16.
std::string SampleCountryTableJson();
// Adds (or replaces) both routes; each answers its text until scripted otherwise.
void ServeLegalVersions(FeedServer& server, std::string indexJson = LegalIndexJson(1, 3),
                        std::string tableJson = SampleCountryTableJson());

}  // namespace vh::servers
