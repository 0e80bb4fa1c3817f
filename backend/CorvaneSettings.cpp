/*
 * Reads the backend client's settings from the members AppSettings delivers and checks each before
 * it replaces a default. Load starts from a default-built object, so a rejected value simply
 * leaves its field alone. The host check and Origin both drop one closing slash, so a value
 * accepted with the slash still yields an origin without it.
 */
#include "backend/CorvaneSettings.h"

#include <cctype>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/net/Url.h"
#include "framework/AppSettings.h"

namespace {

// The cast is needed because isalnum is undefined for negative char values, which non-ASCII bytes
// can have.
bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// host[:port] with a non-empty host of letters, digits, "-" and ".", and a decimal port.
bool IsHostPort(std::string_view v) {
    auto colon = v.find(':');
    std::string_view host = v.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
        if (!IsHostChar(c)) return false;
    // When there is no colon, substr above took the whole text as the host.
    if (colon == std::string_view::npos) return true;
    std::string_view port = v.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    int n = 0;
    auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    // The whole port must be consumed, so "80a" fails, as do "0" and "70000". A second colon fails
    // too, because it lands in the port text.
    return ec == std::errc() && p == port.data() + port.size() && n > 0 && n < 65536;
}

std::string_view WithoutClosingSlash(std::string_view v) {
    if (!v.empty() && v.back() == '/') v.remove_suffix(1);
    return v;
}

bool IsOn(const std::string& v) {
    return v == "1" || v == "true" || v == "True" || v == "TRUE";
}

}  // namespace

bool CorvaneSettings::IsUsableHost(const std::string& value) {
    std::string_view v = WithoutClosingSlash(value);
    if (v.starts_with("https://")) return IsHostPort(v.substr(8));
    if (v.starts_with("http://"))
        return IsHostPort(v.substr(7)) && engine::net::IsLoopbackHttp(std::string(v) + "/");
    return IsHostPort(v);
}

std::string CorvaneSettings::Origin(const std::string& scheme, const std::string& value) {
    std::string_view v = WithoutClosingSlash(value);
    if (v.starts_with("https://") || v.starts_with("http://")) return std::string(v);
    return scheme + std::string(v);
}

CorvaneSettings CorvaneSettings::Load() {
    CorvaneSettings s;
    const auto members = AppSettings::ReadMembers();
    if (members.empty()) return s;

    // Only key names reach the log, never values.
    auto text_of = [&](const char* key) -> std::optional<std::string> {
        auto it = members.find(key);
        if (it == members.end()) return std::nullopt;
        // A member that is present but not a text is logged and then treated like an absent one by
        // the callers.
        if (!it->second)
            engine::Log::Warning(std::string("[CorvaneSettings] ") + key + " is not a text");
        return it->second;
    };
    auto host = [&](const char* key, std::string& into) {
        if (auto v = text_of(key)) {
            if (IsUsableHost(*v))
                into = *v;
            else
                engine::Log::Warning(std::string("[CorvaneSettings] ") + key +
                                     " is not a usable host; the default stays");
        }
    };
    host(kBackendHost, s.backendHost);
    host(kBackendHostStaging, s.backendHostStaging);
    host(kBackendHostDev, s.backendHostDev);
    host(kBackendHostLocal, s.backendHostLocal);
    host(kStorageHost, s.storageHost);
    host(kStorageHostStaging, s.storageHostStaging);
    host(kStorageHostDev, s.storageHostDev);

    if (auto v = text_of(kRequestTimeout)) {
        double t = 0;
        auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), t);
        // The end check rejects trailing characters such as "30s", and the range check also
        // rejects "nan" and "inf", which from_chars can parse.
        if (ec == std::errc() && p == v->data() + v->size() && t > 0 && t <= 24 * 3600)
            s.requestTimeoutSeconds = t;
        else
            engine::Log::Warning(std::string("[CorvaneSettings] ") + kRequestTimeout +
                                 " is not a usable number of seconds");
    }
    // An empty text counts as not given, so the default id stays.
    if (auto v = text_of(kControllerConfigID); v && !v->empty()) s.controllerConfigID = *v;
#ifndef VH_RELEASE_BUILD
    // Any text IsOn does not know, such as "yes", turns the switch off.
    if (auto v = text_of(kDevelopmentTrust)) s.developmentTrust = IsOn(*v);
    if (auto v = text_of(kLoopbackHttp)) s.loopbackHttp = IsOn(*v);
#endif
    return s;
}
