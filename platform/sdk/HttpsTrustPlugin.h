#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::sdk {

// The device's HTTPS trust plug-in: takes a development certificate authority (PEM text as
// ASCII bytes) and has the HTTPS stack trust it in addition to the system's certificates,
// for the named hosts only. It acts only on Android, only when the caller's development
// switch is on, and never in a release build; otherwise it does nothing. What it added is
// recorded.
class HttpsTrustPlugin {
public:
    // True when certificates were added for at least one host.
    static bool AddTrustedCertificate(const std::vector<uint8_t>& pemAscii,
                                      const std::vector<std::string>& hosts,
                                      bool developmentEnabled);
    // False in release builds.
    static bool availableInThisBuild();
    // Hosts certificates were added for, in order (tests).
    static std::vector<std::string> trustedHosts();
    static void ResetForTesting();  // forgets the record and the added trust
};

}  // namespace platform::sdk
