#pragma once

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

    static bool Exists(const std::string& name);
    static std::optional<std::string> LoadText(const std::string& name);
    static std::optional<std::vector<uint8_t>> LoadBytes(const std::string& name);
    // The file behind a name, when it is a file.
    static std::optional<std::filesystem::path> PathOf(const std::string& name);

    // Test hooks: a name that reads as the given bytes, until cleared.
    static void Override(const std::string& name, std::string bytes);
    static void RemoveOverride(const std::string& name);
    static void ClearOverrides();
};

}  // namespace engine
