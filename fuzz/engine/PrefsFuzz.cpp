// The preference file as the store reads it at start: whatever it holds, what the store keeps
// is written back and read again unchanged, and a damaged file is moved aside, never lost.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/io/Prefs.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const auto dir = vh::fuzz::DataDir() / "prefs";
    std::error_code ec;
    fs::remove_all(dir, ec);
    const auto file = vh::fuzz::PutFile("prefs/prefs.json", vh::fuzz::Text(data, size));
    engine::Prefs::Open(file);
    if (!engine::Prefs::writable()) __builtin_trap();  // a regular file is always read
    const auto keys = engine::Prefs::Keys();
    std::vector<std::string> strings;
    for (const auto& k : keys) strings.push_back(engine::Prefs::GetString(k, "\x01"));
    if (!engine::Prefs::Save()) __builtin_trap();
    engine::Prefs::Open(file);
    if (engine::Prefs::Keys() != keys) __builtin_trap();
    for (size_t i = 0; i < keys.size(); ++i)
        if (engine::Prefs::GetString(keys[i], "\x01") != strings[i]) __builtin_trap();
    // Nothing of the input is lost: it is the file read back, or kept beside it.
    size_t files = 0;
    for (auto& e : fs::directory_iterator(dir, ec)) files += e.is_regular_file() ? 1 : 0;
    if (files < 1 || files > 2) __builtin_trap();
    return 0;
}
