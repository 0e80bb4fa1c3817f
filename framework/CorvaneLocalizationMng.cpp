/*
 * Turns a JSON string table into records and answers text look-ups by key and language. The
 * component loads the table in Awake, after the base class has settled which instance stays, and
 * its look-ups go through the Localization it then owns. A load replaces the earlier records, so a
 * failed one leaves the table empty and look-ups yield "".
 */
#include "framework/CorvaneLocalizationMng.h"

#include <nlohmann/json.hpp>

#include "engine/io/Device.h"
#include "engine/io/Resources.h"

namespace CoreGame {

namespace {
// Members that are not texts are skipped, while a value that is not an object gives no record at
// all.
std::optional<Localization::Record> ToRecord(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    Localization::Record r;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_string()) continue;
        if (it.key() == "ID")
            r.id = it.value().get<std::string>();
        else
            r.texts[it.key()] = it.value().get<std::string>();
    }
    return r;
}
}  // namespace

bool Localization::LoadData(const std::string& member, const std::string& json) {
    records_.clear();
    // With exceptions off, bad JSON gives a discarded value, which the is_object test below also
    // rejects.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) return false;
    auto root = doc.find(member);
    if (root == doc.end()) return false;
    if (!root->is_array() && !root->is_object()) return false;
    for (const auto& value : *root)
        if (auto r = ToRecord(value)) records_.push_back(std::move(*r));
    return true;
}

std::string Localization::GetString(const std::string& key,
                                    const std::optional<std::string>& language) const {
    const std::string lang = language ? *language : UserLanguage();
    std::string result;
    for (const auto& r : records_) {
        if (!r.id || *r.id != key) continue;
        auto it = r.texts.find(lang);
        // There is no break: a later record with the same key overwrites the result, even with "".
        // If the first "OK" record has French "Oui" and the second has no French, the result is
        // "".
        result = it == r.texts.end() ? std::string() : it->second;
    }
    return result;
}

std::string Localization::UserLanguage() {
    using engine::SystemLanguage;
    switch (engine::Application::systemLanguage()) {
        case SystemLanguage::French:
            return "French";
        case SystemLanguage::German:
            return "German";
        case SystemLanguage::Italian:
            return "Italian";
        case SystemLanguage::Portuguese:
            return "Brazilian Portuguese";
        case SystemLanguage::Russian:
            return "Russian";
        case SystemLanguage::Spanish:
            return "Spanish";
        default:
            return "English";
    }
}

}  // namespace CoreGame

void CorvaneLocalizationMng::Awake() {
    CorvaneMonoSingleton::Awake();
    // A duplicate has already been handed to Destroy by the base Awake and must not parse a table.
    if (instance() != this) return;
    if (localizedata.empty())
        localizedata =
            engine::Resources::LoadText(kPackagedTable, engine::Resources::kMaxTableBytes)
                .value_or("");
    localization = std::make_unique<CoreGame::Localization>();
    if (!localization->LoadData(kRootMember, localizedata))
        CorvaneDebug::LogError("[CorvaneLocalizationMng] the second string table did not load");
}

std::string CorvaneLocalizationMng::GetDirectString(
    const std::string& key, const std::optional<std::string>& language) const {
    return localization ? localization->GetString(key, language) : std::string();
}
