/*
 * Builds the JSON for the legal-version index and the country table and registers each as a static
 * route on the feed server.
 */
#include "servers/feeds/LegalVersionFeed.h"

#include "servers/feeds/LegalsFeed.h"

namespace vh::servers {

std::string LegalIndexJson(int legal, int country) {
    return "{\"L\":" + std::to_string(legal) + ",\"C\":" + std::to_string(country) + "}";
}

// Ages appear both as strings and as numbers, so a reader of this table has to take either form.
std::string SampleCountryTableJson() {
    return R"({"countries":[{"id":"default","type":"coppa","age":"13"},)"
           R"({"id":"us","type":"ccpa","age":13,"overAge":16},)"
           R"({"id":"de","type":"consent","age":"16"}]})";
}

void ServeLegalVersions(FeedServer& server, std::string indexJson, std::string tableJson) {
    // Both routes share one path; the "action" pair in the query tells them apart.
    server.AddStaticRoute(kLegalIndexRoute, kAdminAjaxPath, {{"action", "legals2-version"}},
                          FeedReply::Json(std::move(indexJson)));
    server.AddStaticRoute(kCountryTableRoute, kAdminAjaxPath, {{"action", "agegate"}},
                          FeedReply::Json(std::move(tableJson)));
}

}  // namespace vh::servers
