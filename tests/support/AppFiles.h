#pragma once

// Files that tests hand to the real app: stored preferences and a settings file.
#include <filesystem>
#include <string>

namespace vh::test {

// prefs.json of an adult whose consent is given under the regime the packaged table gives this
// country, so the splash routes to the chooser.
extern const char* const kConsentedAdultPrefs;

// A settings file `dir`/run-settings.json made from the app's default settings beside `app`,
// pointed at the studio backend at `url` (as scripts/run writes it).
std::filesystem::path BackendSettingsFile(const std::filesystem::path& app,
                                          const std::filesystem::path& dir, const std::string& url);

}  // namespace vh::test
