#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The title's backend game key and its outside services' keys and ids. They are not compiled
// into the program nor packaged with the resources: they are read at start from a settings
// file, the first that exists of
//   1. the file named by the environment variable VARNHOLD_SETTINGS,
//   2. "settings.json" in the app's data directory,
//   3. "settings.default.json" beside the program (the build copies framework/settings.default.json
//      there), or that file in the source tree when the program runs from elsewhere.
// Format: one JSON object whose members are texts, named as the per-title configuration names
// them ("gameKey", "android_AppID", "KestrelAds_GameID_Android", ...). A file that is there but
// cannot be used (a directory, FIFO or device, over kMaxFileBytes, unreadable, not JSON, not an
// object) is reported in the engine's log, one line with what is used instead, and the next one
// is tried; members that are not texts are reported and left unset. Values are never logged or
// shown: only key names and paths are.
class AppSettings {
public:
    static constexpr const char* kEnvVar = "VARNHOLD_SETTINGS";
    static constexpr const char* kDataFile = "settings.json";
    static constexpr const char* kDefaultFile = "settings.default.json";
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;

    // The configuration keys whose values live in the settings file.
    static const std::vector<std::string>& Keys();
    // The value of one of Keys(); none when no settings file gives it. Loads on first use.
    static std::optional<std::string> Get(const std::string& key);
    // The file the values came from (empty when none was usable).
    static std::string SourcePath();
    // Every member of that file as it is now, for the settings of other parts: the text, or
    // none for a member that is not a text. Empty without a usable file.
    static std::map<std::string, std::optional<std::string>> ReadMembers();
    // Reads the settings again (a changed environment or data directory; tests).
    static void Reload();
};
