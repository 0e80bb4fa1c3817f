/*
 * Builds the JSON object with the two legal links and registers it as a static route chosen by its
 * "action" query pair.
 */
#include "servers/feeds/LegalsFeed.h"

namespace vh::servers {

std::string DefaultLegalsJson(const std::string& site) {
    return "{\"PP\":\"" + site + "/legals/en-pp/\",\"TOU\":\"" + site +
           "/legals/english-us-terms-of-use/\"}";
}

void ServeLegals(FeedServer& server, std::string json) {
    server.AddStaticRoute(kLegalsRoute, kAdminAjaxPath, {{"action", "legals"}},
                          FeedReply::Json(std::move(json)));
}

}  // namespace vh::servers
