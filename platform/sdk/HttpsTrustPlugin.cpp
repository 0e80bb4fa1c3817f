/*
 * Gates and records additions of a development certificate to the HTTPS layer. A call must pass
 * the build, switch and platform checks before anything is touched; then the non-empty hosts are
 * registered one by one with the same PEM text and remembered under a mutex.
 */
#include "platform/sdk/HttpsTrustPlugin.h"

#include <mutex>

#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/net/Http.h"

namespace platform::sdk {

namespace {
std::mutex g_mutex;
std::vector<std::string> g_hosts;
}  // namespace

bool HttpsTrustPlugin::availableInThisBuild() {
#ifdef VH_RELEASE_BUILD
    return false;
#else
    return true;
#endif
}

bool HttpsTrustPlugin::AddTrustedCertificate(const std::vector<uint8_t>& pemAscii,
                                             const std::vector<std::string>& hosts,
                                             bool developmentEnabled) {
    if (!availableInThisBuild() || !developmentEnabled) return false;
    if (engine::Application::platform() != engine::RuntimePlatform::Android) return false;
    std::string pem(pemAscii.begin(), pemAscii.end());
    bool added = false;
    std::lock_guard lock(g_mutex);
    for (const auto& host : hosts) {
        if (host.empty()) continue;
        if (engine::net::Http::AddTrustedCertificate(host, pem)) {
            g_hosts.push_back(host);
            added = true;
        } else {
            // The PEM text is the same for every host, so the loop stops at the first refusal.
            // Hosts added before it stay, and the result is then still true.
            engine::Log::Warning("[HttpsTrust] the development certificate holds no certificate");
            break;
        }
    }
    return added;
}

std::vector<std::string> HttpsTrustPlugin::trustedHosts() {
    std::lock_guard lock(g_mutex);
    return g_hosts;
}

void HttpsTrustPlugin::ResetForTesting() {
    std::lock_guard lock(g_mutex);
    g_hosts.clear();
    engine::net::Http::ClearTrustedCertificates();
}

}  // namespace platform::sdk
