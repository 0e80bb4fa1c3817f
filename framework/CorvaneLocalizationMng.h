#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/CorvaneMonoSingleton.h"

namespace CoreGame {

// The second string table: records with an "ID" and one text per language, named by the
// language's English name ("English", "French", "German", "Italian", "Spanish", "Russian",
// "Brazilian Portuguese"). Look-ups scan every record; the last record with the key wins.
class Localization {
public:
    struct Record {
        std::optional<std::string> id;             // none when "ID" is absent or not a text
        std::map<std::string, std::string> texts;  // the record's text members
    };

    // Parses `json` and keeps the records under the root member `member` (an array of
    // records, or an object whose member values are records). False, and no records, when the
    // text is not JSON or has no such member.
    bool LoadData(const std::string& member, const std::string& json);
    // The key's text in `language` (the device's language when none); "" when no record has
    // the key, or the last such record lacks the language.
    std::string GetString(const std::string& key,
                          const std::optional<std::string>& language = std::nullopt) const;
    static std::string UserLanguage();

    const std::vector<Record>& records() const { return records_; }

private:
    std::vector<Record> records_;
};

}  // namespace CoreGame

// Owner of the second string table, placed in a scene. It loads `localizedata` when it wakes;
// a scene that sets no text gets the packaged table kPackagedTable.
class CorvaneLocalizationMng : public CorvaneMonoSingleton<CorvaneLocalizationMng> {
public:
    static constexpr const char* kPackagedTable = "Configs/CorvaneLocalization";
    static constexpr const char* kRootMember = "corvane";

    std::string localizedata;
    std::unique_ptr<CoreGame::Localization> localization;
    std::string keyLocalize;

    CoreGame::Localization* Localize() const { return localization.get(); }
    // "" while no table is loaded.
    std::string GetDirectString(const std::string& key,
                                const std::optional<std::string>& language = std::nullopt) const;

    void Awake() override;
};
