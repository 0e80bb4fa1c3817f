#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Secrets at rest: each value is sealed with AES-256-GCM under a device key and kept in the
// preference store under its own key, as text ("v1:" + base64 of nonce, ciphertext and tag).
// The preference key is the associated data, so a sealed value moved to another key does not
// open. The device key lives apart from the preferences, in a file of the data directory that
// only the owner may read (standing in for the platform keystore); it is made on first use.
// Values that are missing, altered, sealed under another key or not sealed at all read as
// none. Nothing here writes a value to the log. Like Prefs, changes reach the disk on
// Prefs::Save().
class SecretStore {
public:
    static bool Set(const std::string& key, const std::string& value);
    static std::optional<std::string> Get(const std::string& key);
    static bool Has(const std::string& key);  // a value that opens is stored
    static void Delete(const std::string& key);
    // The stored text has the sealed form (whether or not it opens): tells a value written
    // by this store from a plain one written before it existed.
    static bool IsSealed(const std::string& key);

    // The device key file of the current data directory.
    static std::filesystem::path KeyFilePath();
    static constexpr const char* kKeyFileName = "device.key";
};

}  // namespace engine
