// The settings file (keys and hosts) as it is read at start from the data folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/AppSettings.h"
#include "fuzz/FuzzSupport.h"

// Writes the bytes to the file named by the environment variable, reloads the settings and checks
// the values served against the file's members.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once, so the path and variable stay fixed while the contents change.
    static const auto file = [] {
        auto f = vh::fuzz::DataDir() / "named-settings.json";
        ::setenv(AppSettings::kEnvVar, f.c_str(), 1);
        return f;
    }();
    vh::fuzz::PutFile(file.filename().string(), vh::fuzz::Text(data, size));
    AppSettings::Reload();
    const bool used = AppSettings::SourcePath() == file.string();
    // A key may have a value only if some source is reported.
    for (const auto& key : AppSettings::Keys())
        if (AppSettings::Get(key) && !used && AppSettings::SourcePath().empty()) __builtin_trap();
    const auto members = AppSettings::ReadMembers();
    if (used)
        for (const auto& key : AppSettings::Keys())
            if (auto v = AppSettings::Get(key)) {
                // When this file is the source, each value must match its member there.
                auto it = members.find(key);
                if (it == members.end() || it->second != v) __builtin_trap();
            }
    return 0;
}
