// Text that comes from outside: addresses and forms from servers, and stored secrets read
// back from a preference file anyone may have edited.
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/io/SecretStore.h"
#include "engine/net/Url.h"

namespace {
// Global because the exit handler below captures nothing and still needs the path.
std::filesystem::path g_dir;

bool Setup() {
    engine::Log::SetLevel(engine::Log::Level::Off);
    // The process ID keeps fuzzers running side by side out of each other's folder.
    g_dir = std::filesystem::temp_directory_path() / ("vh-fuzz-net-" + std::to_string(::getpid()));
    engine::Files::SetDataPath(g_dir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    engine::SecretStore::Set("seed", "value");  // makes the device key
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser runs Setup once, before the first input touches preferences or
    // secrets.
    static bool ready = Setup();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);

    engine::net::ParseOrigin(text);
    engine::net::IsSecureOrAllowedLoopback(text);
    if (auto form = engine::net::DecodeForm(text)) {
        auto again = engine::net::DecodeForm(engine::net::EncodeForm(*form));
        if (!again || again->size() != form->size()) __builtin_trap();
    }
    if (auto decoded = engine::net::DecodeComponent(text)) {
        // A second decode that fails yields an empty optional, which also differs from the decoded
        // text and traps.
        if (engine::net::DecodeComponent(engine::net::EncodeComponent(*decoded)) != decoded)
            __builtin_trap();
    }

    // The text is written through Prefs, not SecretStore::Set, so Get meets values the store did
    // not produce, both bare and behind the "v1:" prefix.
    engine::Prefs::SetString("k", text);
    engine::SecretStore::Get("k");
    engine::Prefs::SetString("k", "v1:" + text);
    engine::SecretStore::Get("k");
    return 0;
}
