#include "tests/support/AppFiles.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace vh::test {

const char* const kConsentedAdultPrefs = R"({"values": {
    "KEY_USER_AGE": {"t": "i", "v": 30},
    "KEY_CONSENT_ACCEPTED": {"t": "i", "v": 1},
    "KEY_CONSENT_FLOW_VERSION": {"t": "i", "v": 2},
    "KEY_CONSENT_UPDATED": {"t": "i", "v": 0},
    "KEY_LEGAL_REFERENCE_UPDATED": {"t": "i", "v": 0},
    "KEY_SAVED_COUNTRY_CODE": {"t": "s", "v": "us"},
    "KEY_SAVED_COUNTRY_TYPE": {"t": "i", "v": 2},
    "KEY_SAVED_LIMIT_OVER_AGE": {"t": "i", "v": 16},
    "KEY_SAVED_LIMIT_UNDER_AGE": {"t": "i", "v": 13}}, "version": 1})";

std::filesystem::path BackendSettingsFile(const std::filesystem::path& app,
                                          const std::filesystem::path& dir,
                                          const std::string& url) {
    std::ifstream in(app.parent_path() / "settings.default.json");
    nlohmann::json s = nlohmann::json::parse(in, nullptr, false);
    if (!s.is_object()) s = nlohmann::json::object();
    s["corvaneBackendHost"] = url;
    s["corvaneStorageHost"] = url;
    s["corvaneLoopbackHttp"] = "1";
    const std::filesystem::path file = dir / "run-settings.json";
    std::ofstream(file) << s.dump(2);
    return file;
}

}  // namespace vh::test
