#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Packaged resources by name, as "Configs/LOCALIZATION" or "ROMS/R_1EN": a file below the
// resource root whose path, with or without its extension, equals the name. Names compare
// without regard to ASCII case. The root is VARNHOLD_RESOURCES, else the tree's resources/.
class Resources {
public:
    static void SetRoot(const std::filesystem::path& root);
    static std::filesystem::path root();

    // The cap for tables and other packaged texts read whole (CSV, JSON, lists).
    static constexpr size_t kMaxTableBytes = size_t{8} << 20;
    static constexpr size_t kMaxBytes = size_t{64} << 20;

    static bool Exists(const std::string& name);
    // The file's bytes, when it is a regular file of at most maxBytes (see Files::ReadAll).
    static std::optional<std::string> LoadText(const std::string& name,
                                               size_t maxBytes = kMaxBytes);
    static std::optional<std::vector<uint8_t>> LoadBytes(const std::string& name,
                                                         size_t maxBytes = kMaxBytes);
    // The file behind a name, when it is a file.
    static std::optional<std::filesystem::path> PathOf(const std::string& name);

    // Test hooks: a name that reads as the given bytes, until cleared.
    static void Override(const std::string& name, std::string bytes);
    static void RemoveOverride(const std::string& name);
    static void ClearOverrides();
};

}  // namespace engine
