#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/MyCSV.h"

// Languages of the string tables. 1 to 10 are locale-style members kept for older tables;
// device detection yields only 11 to 17.
enum class ELanguage : int32_t {
    NONE = 0,
    de_DE = 1,
    en_US = 2,
    es_ES = 3,
    fr_FR = 4,
    ja_JP = 5,
    ko_KR = 6,
    pt_BR = 7,
    ru_RU = 8,
    vi_VN = 9,
    zh_CN = 10,
    English = 11,
    French = 12,
    Italian = 13,
    German = 14,
    Spanish = 15,
    Br_Portuguese = 16,
    Russian = 17,
};
// The member's name as the table header writes it ("English", "Br_Portuguese"...); "" for a
// value that is no member.
std::string ELanguageName(ELanguage language);
bool IsELanguageMember(int value);

enum class EFormat : int32_t { CSV = 0, JSON = 1 };
enum class EMode : int32_t { AUTO_DETECTION = 0, LOAD_FROM_CACHE = 1 };
// Where a label's text comes from: the main table, the support screens' map, the second table.
enum class LocalizeDic : int32_t { corvane = 0, zendesk = 1, coregame = 2 };
enum class TypeText : int32_t { Default = 0, Upper = 1, Lower = 2 };

// What a self-localising label component offers the table's Refresh. Label components derive
// from engine::Component and from this.
class ILocalizedLabel {
public:
    virtual ~ILocalizedLabel() = default;
    virtual void Localize() = 0;
};

// The main string table: maps a key such as "_DIALOG_BUTTON_OK" to its text in the device's
// language, from the packaged CSV "Configs/LOCALIZATION" (header: a first cell, then one column
// per ELanguage member name). Loaded on first use; the language is detected from the device at
// every start. Main thread only.
class MyLocalizationManager {
public:
    static inline EFormat FORMAT = EFormat::CSV;
    static inline EMode MODE = EMode::AUTO_DETECTION;
    static constexpr ELanguage DEFAULT_LANGUAGE = ELanguage::English;
    static constexpr const char* kTableResource = "Configs/LOCALIZATION";
    static constexpr const char* kCreditsResource = "Configs/CREDITS";
    static constexpr const char* kLanguagePref = "Localization";
    // The credit line shown only with pixel-perfect display (see GetCredits).
    static constexpr const char* kPixelPerfectCreditLine = "\nEdda Marrow";

    // The key's text in the current language; the key itself when the table lacks it.
    static std::string LoadKey(const std::string& key);
    static bool CheckKey(const std::string& key);
    static ELanguage Language();
    static void LoadLanguage(ELanguage language, EFormat format = EFormat::CSV);
    static std::string LanguageCode();
    static int LanguageIndex() { return mLanguageIndex; }
    static std::string CountryCode();
    static std::string GetCredits();

    // The final text of a label: for the main table prefix + LoadKey(key) + suffix; for the
    // support screens the text of the key in their map; for the second table its text in the
    // device's language. Then upper or lower case, then trimmed, by typeText.
    static std::string LabelText(const std::string& key, LocalizeDic source, TypeText typeText,
                                 const std::string& prefix = "", const std::string& suffix = "");
    static std::string ApplyTypeText(const std::string& text, TypeText typeText);

    // Label components register themselves when they start; Refresh drops destroyed ones and
    // re-localises the active ones, last registered first.
    static void Register(engine::Component* component);
    static void Unregister(engine::Component* component);
    static void Refresh();
    static size_t RegisteredCount() { return mListLocalization.size(); }

    // Back to the never-loaded state (tests; the table is otherwise read once per run).
    static void ResetForTesting();

    static inline ELanguage mLanguageType = ELanguage::NONE;
    static inline std::string mLanguageCode;
    static inline std::vector<std::string> mLanguageKeys;
    static inline int mLanguageIndex = 0;
    static inline MyCSV::Table mDictionaryCSV;
    static inline std::map<std::string, std::string> mDictionaryJSON;
    static inline std::vector<engine::Ref<engine::Component>> mListLocalization;

private:
    static void DetectFromDevice(ELanguage& language, std::string& code);
    static void ChooseLanguage();
    static inline bool mTableRead = false;
};
