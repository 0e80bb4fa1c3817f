/*
 * Reads the metadata hosts and the download time-out from the app's settings and builds the
 * request URLs from them. Load starts from the defaults and overwrites a field when its text
 * passes the checks; otherwise it logs a warning and goes on. Hosts are stored as written,
 * including a closing slash, so the URL builders strip that slash again before adding the path.
 */
#include "crosspromo/VLQPromoSettings.h"

#include <cctype>
#include <charconv>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/net/Url.h"
#include "framework/AppSettings.h"

namespace {

// host[:port]: letters, digits, "-" and "." (not first), and a decimal port 1..65535.
bool IsHostPort(std::string_view v) {
    // Without a colon, substr takes the whole text as the host. A slash is no host character, so
    // an origin followed by a path is refused.
    auto colon = v.find(':');
    std::string_view host = v.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    if (colon == std::string_view::npos) return true;
    std::string_view port = v.substr(colon + 1);
    int n = 0;
    auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    // Comparing p with the end refuses trailing text such as "80x" or a second colon; from_chars
    // accepts a minus sign, which n > 0 then rules out.
    return !port.empty() && ec == std::errc() && p == port.data() + port.size() && n > 0 &&
           n < 65536;
}

std::string_view WithoutClosingSlash(std::string_view v) {
    if (!v.empty() && v.back() == '/') v.remove_suffix(1);
    return v;
}

bool IsOrigin(std::string_view v) {
    return v.starts_with("https://") || v.starts_with("http://");
}

// A host, an https origin, or (where `anyHttp` is false, only to 127.0.0.1) an http origin.
bool IsUsable(std::string_view value, bool anyHttp) {
    std::string_view v = WithoutClosingSlash(value);
    if (v.starts_with("https://")) return IsHostPort(v.substr(8));
    if (v.starts_with("http://"))
        return IsHostPort(v.substr(7)) &&
               (anyHttp || engine::net::IsLoopbackHttp(std::string(v) + "/"));
    return IsHostPort(v);
}

}  // namespace

VLQPromoSettings VLQPromoSettings::Load() {
    VLQPromoSettings s;
    const auto members = AppSettings::ReadMembers();
    // An absent key keeps the default silently; a key without a text or with an unusable one keeps
    // it with a warning.
    auto host = [&](const char* key, std::string& into, bool anyHttp) {
        auto it = members.find(key);
        if (it == members.end()) return;
        if (it->second && IsUsable(*it->second, anyHttp))
            into = *it->second;
        else
            engine::Log::Warning(std::string("[VLQPromoSettings] ") + key +
                                 " is not a usable host; the default stays");
    };
    host(kMetadataHost, s.metadataHost, false);
    host(kMetadataHostDev, s.metadataHostDev, true);
    if (auto it = members.find(kRequestTimeout); it != members.end()) {
        double t = 0;
        // A member without a text becomes "", which from_chars reports as an error, so it ends in
        // the warning.
        const std::string v = it->second.value_or("");
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), t);
        // The whole text must be a number above 0 and up to 3600: "30s" stops short of the end,
        // and "nan" and "inf" parse but fail the range test.
        if (ec == std::errc() && p == v.data() + v.size() && t > 0 && t <= 3600)
            s.requestTimeoutSeconds = t;
        else
            engine::Log::Warning(std::string("[VLQPromoSettings] ") + kRequestTimeout +
                                 " is not a usable number of seconds");
    }
    return s;
}

std::string VLQPromoSettings::ProductionURL() const {
    std::string_view v = WithoutClosingSlash(metadataHost);
    if (IsOrigin(v)) return std::string(v) + kPath;
    return "https://" + std::string(v) + kPath;
}

std::string VLQPromoSettings::DevelopmentURL() const {
    std::string_view v = WithoutClosingSlash(metadataHostDev);
    if (IsOrigin(v)) return std::string(v) + kPath;
    // The default port is added to a bare host alone: "localhost" gets :8080, "localhost:9000"
    // keeps 9000, and an origin without a port has already returned unchanged but for its path.
    const bool hasPort = v.find(':') != std::string_view::npos;
    return "http://" + std::string(v) + (hasPort ? "" : std::string(":") + kDevelopmentPort) +
           kPath;
}
