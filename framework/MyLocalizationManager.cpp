/*
 * Turns keys into display text. The first lookup goes through ChooseLanguage, which detects the
 * device's language or reads the stored one, and on to LoadLanguage, which fills the JSON map or
 * reads the CSV table and picks the language's column, as FORMAT decides. LabelText builds on
 * LoadKey, adds prefix, suffix and case, and can draw on two other text sources. Labels register
 * here and rewrite themselves on Refresh; LoadLanguage does not call it, so a caller that switches
 * language must do so. All state is static and has no locking.
 */
#include "framework/MyLocalizationManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "framework/CorvaneDebug.h"
#include "framework/CorvaneLocalizationMng.h"
#include "framework/FrameworkSeams.h"
#include "framework/Installed.h"
#include "framework/UnicodeText.h"
#include "platform/sdk/CountryDetectorAndroid.h"

std::string ELanguageName(ELanguage language) {
    switch (language) {
        case ELanguage::NONE:
            return "NONE";
        case ELanguage::de_DE:
            return "de_DE";
        case ELanguage::en_US:
            return "en_US";
        case ELanguage::es_ES:
            return "es_ES";
        case ELanguage::fr_FR:
            return "fr_FR";
        case ELanguage::ja_JP:
            return "ja_JP";
        case ELanguage::ko_KR:
            return "ko_KR";
        case ELanguage::pt_BR:
            return "pt_BR";
        case ELanguage::ru_RU:
            return "ru_RU";
        case ELanguage::vi_VN:
            return "vi_VN";
        case ELanguage::zh_CN:
            return "zh_CN";
        case ELanguage::English:
            return "English";
        case ELanguage::French:
            return "French";
        case ELanguage::Italian:
            return "Italian";
        case ELanguage::German:
            return "German";
        case ELanguage::Spanish:
            return "Spanish";
        case ELanguage::Br_Portuguese:
            return "Br_Portuguese";
        case ELanguage::Russian:
            return "Russian";
    }
    return "";
}

// The bounds are the first and last ELanguage values, which run without gaps; a member added at
// the end needs the upper bound raised.
bool IsELanguageMember(int value) {
    return value >= 0 && value <= 17;
}

// Each branch sets both outputs, so callers may pass an uninitialised language. A system language
// without a case here becomes English.
void MyLocalizationManager::DetectFromDevice(ELanguage& language, std::string& code) {
    using engine::SystemLanguage;
    switch (engine::Application::systemLanguage()) {
        case SystemLanguage::French:
            language = ELanguage::French, code = "fr";
            break;
        case SystemLanguage::German:
            language = ELanguage::German, code = "de";
            break;
        case SystemLanguage::Italian:
            language = ELanguage::Italian, code = "it";
            break;
        case SystemLanguage::Portuguese:
            language = ELanguage::Br_Portuguese, code = "pt";
            break;
        case SystemLanguage::Russian:
            language = ELanguage::Russian, code = "ru";
            break;
        case SystemLanguage::Spanish:
            language = ELanguage::Spanish, code = "es";
            break;
        default:
            language = ELanguage::English, code = "en";
            break;
    }
}

void MyLocalizationManager::ChooseLanguage() {
    ELanguage language = DEFAULT_LANGUAGE;
    if (MODE == EMode::AUTO_DETECTION) {
        DetectFromDevice(language, mLanguageCode);
    } else {
        // NONE must not get through: LoadLanguage would store it as the current language and each
        // lookup would load again. A stored 12 gives French, while -1 (nothing stored), 0 and 18
        // give English.
        int stored = engine::Prefs::GetInt(kLanguagePref, -1);
        language = stored <= 0 || !IsELanguageMember(stored) ? ELanguage::English
                                                             : static_cast<ELanguage>(stored);
    }
    LoadLanguage(language, FORMAT);
}

ELanguage MyLocalizationManager::Language() {
    if (mLanguageType == ELanguage::NONE) ChooseLanguage();
    return mLanguageType;
}

std::string MyLocalizationManager::LanguageCode() {
    // Only device detection fills the code, so an empty one means detection has not run. It then
    // runs whatever MODE says, and the language found becomes the loaded and stored one.
    if (mLanguageCode.empty()) {
        ELanguage language;
        DetectFromDevice(language, mLanguageCode);
        LoadLanguage(language, FORMAT);
    }
    return mLanguageCode;
}

void MyLocalizationManager::LoadLanguage(ELanguage language, EFormat) {
    CorvaneDebug::Log("CVN", "LOAD LANGUAGE");
    if (FORMAT == EFormat::JSON) {
        // Cleared before the file is read, so keys of the previous language cannot linger when the
        // new file is missing or lacks them.
        mDictionaryJSON.clear();
        std::string name = "Configs/Localization/" + UnicodeText::ToLower(ELanguageName(language));
        auto text = engine::Resources::LoadText(name, engine::Resources::kMaxTableBytes);
        if (!text) {
            CorvaneDebug::LogError(
                "[MyLocalizationManager] LoadLanguage() - could not find file \"" + name + "\"");
        } else {
            // With exceptions switched off, malformed JSON gives a discarded value that is not an
            // object, so the map stays empty and lookups return their keys.
            auto doc = nlohmann::json::parse(*text, nullptr, false);
            if (doc.is_object())
                for (auto it = doc.begin(); it != doc.end(); ++it) {
                    // A null entry counts as missing, so its key is shown. Other values that are
                    // not strings are kept as JSON text: 5 becomes "5".
                    if (it.value().is_null()) continue;
                    mDictionaryJSON[it.key()] =
                        it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
                }
        }
        mLanguageIndex = 0;
    } else {
        // The table holds the columns of all its languages, so a later switch only picks another
        // index. The flag is set after a successful read, so a missing file is tried again on the
        // next LoadLanguage.
        if (!mTableRead) {
            auto text =
                engine::Resources::LoadText(kTableResource, engine::Resources::kMaxTableBytes);
            if (!text) {
                CorvaneDebug::LogError(
                    std::string("[MyLocalizationManager] LoadLanguage() - could not find file \"") +
                    kTableResource + "\"");
            } else {
                mDictionaryCSV = MyCSV::DeserializeByRowAndRowName(*text, false, ',', '"', "\\n");
                // The first row is taken as the header, whose cells name the languages.
                mLanguageKeys = mDictionaryCSV.empty() ? std::vector<std::string>{}
                                                       : mDictionaryCSV.entries().front().second;
                mTableRead = true;
            }
        }
        const std::string name = ELanguageName(language);
        // The position in the header is used unchanged on each row by LoadKey, so rows and header
        // must line up. With header cells English, French, Italian, French gives 1 and LoadKey
        // returns cell 1 of the key's row.
        for (size_t i = 0; i < mLanguageKeys.size(); ++i)
            if (mLanguageKeys[i] == name) {
                mLanguageIndex = static_cast<int>(i);
                break;
            }
    }
    // Set even when no file was found, so later lookups return the key at once instead of trying
    // the load every time.
    mLanguageType = language;
    // This is the value ChooseLanguage reads back in LOAD_FROM_CACHE mode.
    engine::Prefs::SetInt(kLanguagePref, static_cast<int>(language));
    engine::Prefs::Save();
}

std::string MyLocalizationManager::LoadKey(const std::string& key) {
    // Must come before the search, because choosing a language is what fills the tables.
    if (mLanguageType == ELanguage::NONE) ChooseLanguage();
    if (FORMAT == EFormat::JSON) {
        auto it = mDictionaryJSON.find(key);
        return it == mDictionaryJSON.end() ? key : it->second;
    }
    const auto* cells = mDictionaryCSV.Find(key);
    // A row short of the language's cell shows its key, as a missing row does.
    if (!cells || mLanguageIndex < 0 || static_cast<size_t>(mLanguageIndex) >= cells->size())
        return key;
    return (*cells)[mLanguageIndex];
}

// Tests only that the row exists. In CSV format it can be true for a key whose row is too short
// for the current language, where LoadKey still returns the key.
bool MyLocalizationManager::CheckKey(const std::string& key) {
    if (mLanguageType == ELanguage::NONE) ChooseLanguage();
    if (FORMAT == EFormat::JSON) return mDictionaryJSON.count(key) > 0;
    return mDictionaryCSV.Contains(key);
}

std::string MyLocalizationManager::CountryCode() {
    return CountryDetectorAndroid::GetCountryCode();
}

std::string MyLocalizationManager::GetCredits() {
    auto text = engine::Resources::LoadText(kCreditsResource, engine::Resources::kMaxTableBytes);
    if (!text) {
        CorvaneDebug::LogError(
            std::string("[MyLocalizationManager] GetCredits() - could not find file \"") +
            kCreditsResource + "\"");
        return "";
    }
    // The screen filter's pixel-perfect setting (key shared with the filter component).
    if (engine::Prefs::GetInt("KEY_PIXEL_PERFECT", 0) == 1) return *text;
    std::string out = *text;
    const std::string line = kPixelPerfectCreditLine;
    // The searched text begins with a line break, so erasing it takes the line away without
    // leaving a blank one. It must not be empty: find would then match at 0 forever and erase
    // nothing.
    for (size_t at; (at = out.find(line)) != std::string::npos;) out.erase(at, line.size());
    return out;
}

// Trimming comes only with a case change: " ok " becomes "OK" with Upper but keeps its spaces with
// Default.
std::string MyLocalizationManager::ApplyTypeText(const std::string& text, TypeText typeText) {
    switch (typeText) {
        case TypeText::Upper:
            return UnicodeText::Trim(UnicodeText::ToUpper(text));
        case TypeText::Lower:
            return UnicodeText::Trim(UnicodeText::ToLower(text));
        default:
            return text;
    }
}

std::string MyLocalizationManager::LabelText(const std::string& key, LocalizeDic source,
                                             TypeText typeText, const std::string& prefix,
                                             const std::string& suffix) {
    std::string text;
    switch (source) {
        case LocalizeDic::zendesk: {
            // The support map is expected to hold the key; a missing one shows the key.
            auto* support = Installed<ISupportTexts>::Get();
            text = support ? support->SupportText(key).value_or(key) : key;
            break;
        }
        case LocalizeDic::coregame: {
            auto* table = CorvaneLocalizationMng::instance();
            // Without an instance this source gives an empty text, where the other two fall back
            // to the key.
            text = table ? table->GetDirectString(key) : std::string();
            break;
        }
        default:
            // Prefix and suffix also wrap a key that was not found, and the case change below
            // covers them too.
            text = prefix + LoadKey(key) + suffix;
            break;
    }
    return ApplyTypeText(text, typeText);
}

void MyLocalizationManager::Register(engine::Component* component) {
    // Refresh reaches labels through ILocalizedLabel, so other components are turned away.
    // Duplicates are not filtered: a label registered twice is localised twice per Refresh.
    if (!component || !dynamic_cast<ILocalizedLabel*>(component)) return;
    mListLocalization.emplace_back(component);
}

void MyLocalizationManager::Unregister(engine::Component* component) {
    std::erase_if(mListLocalization,
                  [&](const engine::Ref<engine::Component>& r) { return r.get() == component; });
}

void MyLocalizationManager::Refresh() {
    // Walking backwards lets the erase below shift only entries already visited. Testing before
    // the decrement keeps the unsigned index from wrapping on an empty list.
    for (size_t i = mListLocalization.size(); i-- > 0;) {
        engine::Component* c = mListLocalization[i].get();
        if (!c) {
            mListLocalization.erase(mListLocalization.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (c->gameObject() && c->gameObject()->activeInHierarchy())
            if (auto* label = dynamic_cast<ILocalizedLabel*>(c)) label->Localize();
    }
}

void MyLocalizationManager::ResetForTesting() {
    FORMAT = EFormat::CSV;
    MODE = EMode::AUTO_DETECTION;
    mLanguageType = ELanguage::NONE;
    mLanguageCode.clear();
    mLanguageKeys.clear();
    mLanguageIndex = 0;
    mDictionaryCSV.clear();
    mDictionaryJSON.clear();
    mListLocalization.clear();
    // Has to be reset together with the table; otherwise LoadLanguage would take the emptied table
    // as read and lookups would return their keys.
    mTableRead = false;
}
