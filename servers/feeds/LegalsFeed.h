#pragma once

#include <string>

#include "servers/feeds/FeedServer.h"

namespace vh::servers {

// The "Legals" feed of the public site: a JSON object whose "PP" member is the privacy-policy
// link and "TOU" the terms-of-use link, at "/wp-admin/admin-ajax.php?action=legals" (the URL
// table's row, any "lang").
inline constexpr const char* kLegalsRoute = "legals";
inline constexpr const char* kAdminAjaxPath = "/wp-admin/admin-ajax.php";

// The feed as the publisher serves it, with links on `site`.
std::string DefaultLegalsJson(const std::string& site = "https://www.varnhold.example");
// Adds (or replaces) the route; it answers `json` until scripted otherwise.
void ServeLegals(FeedServer& server, std::string json = DefaultLegalsJson());

}  // namespace vh::servers
