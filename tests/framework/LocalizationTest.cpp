/*
 * Checks language choice, table parsing, text helpers and label refreshing in the static
 * localisation manager, then the separate JSON table used by CorvaneLocalizationMng. The manager
 * settles its language and loads its table at first use. Tests therefore set the device language,
 * mode, format and table before the first lookup, and reset the manager before trying another set.
 * The JSON table holds records instead of columns and asks for the device language at each lookup
 * that names none.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "framework/CorvaneLocalizationMng.h"
#include "framework/MyCSV.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"
#include "platform/sdk/CountryDetectorAndroid.h"
#include "tests/support/WorldFixture.h"

using engine::SystemLanguage;

namespace {

// The manager and the country plugin are static, so both are put back after each test.
class LocalizationTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        MyLocalizationManager::ResetForTesting();
    }
    void TearDown() override {
        MyLocalizationManager::ResetForTesting();
        // A test's plugin may capture its local variables, so it must not stay installed after the
        // test returns.
        CountryDetectorAndroid::SetDeviceCountryPlugin(nullptr);
        WorldTest::TearDown();
    }
    // Replaces the resource but does not reload it, so call it before the first lookup or after a
    // reset.
    void UseTable(const std::string& csv) {
        engine::Resources::Override("Configs/LOCALIZATION", csv);
    }
};

const char* kSmallTable =
    "KEY,English,French,Italian,German,Spanish,Br_Portuguese,Russian\n"
    "_HELLO,Hello,Bonjour,Ciao,Hallo,Hola,Olá,Привет\n";

struct LanguageCase {
    SystemLanguage device;
    const char* code;
    ELanguage language;
    const char* hello;
};

// Device languages without a column, here Japanese and Romanian, fall back to English. Portuguese
// maps to the Br_Portuguese column but has the short code "pt".
TEST_F(LocalizationTest, DeviceLanguageChoosesCodeColumnAndText) {
    const LanguageCase cases[] = {
        {SystemLanguage::English, "en", ELanguage::English, "Hello"},
        {SystemLanguage::French, "fr", ELanguage::French, "Bonjour"},
        {SystemLanguage::German, "de", ELanguage::German, "Hallo"},
        {SystemLanguage::Italian, "it", ELanguage::Italian, "Ciao"},
        {SystemLanguage::Spanish, "es", ELanguage::Spanish, "Hola"},
        {SystemLanguage::Portuguese, "pt", ELanguage::Br_Portuguese, "Olá"},
        {SystemLanguage::Russian, "ru", ELanguage::Russian, "Привет"},
        {SystemLanguage::Japanese, "en", ELanguage::English, "Hello"},
        {SystemLanguage::Romanian, "en", ELanguage::English, "Hello"},
    };
    for (const auto& c : cases) {
        // The language is settled once, so without a reset every case after the first would still
        // see English.
        MyLocalizationManager::ResetForTesting();
        UseTable(kSmallTable);
        engine::Application::SetSystemLanguage(c.device);
        // This lookup is what triggers detection and loading; the checks after it read the
        // outcome.
        EXPECT_EQ(MyLocalizationManager::LoadKey("_HELLO"), c.hello) << c.code;
        EXPECT_EQ(MyLocalizationManager::Language(), c.language) << c.code;
        EXPECT_EQ(MyLocalizationManager::LanguageCode(), c.code);
        // The default of -1 is no language, so a preference that was never written would fail
        // here.
        EXPECT_EQ(engine::Prefs::GetInt("Localization", -1), static_cast<int>(c.language));
        // The missing key comes back as itself, in every language.
        EXPECT_EQ(MyLocalizationManager::LoadKey("_NOT_THERE"), "_NOT_THERE");
        EXPECT_FALSE(MyLocalizationManager::CheckKey("_NOT_THERE"));
        EXPECT_TRUE(MyLocalizationManager::CheckKey("_HELLO"));
    }
}

// By default the stored language is written but not read: with Russian stored and a German device,
// the German text appears.
TEST_F(LocalizationTest, LanguageIsDetectedAgainAtEveryStartAndTheStoredOneIsNotRead) {
    UseTable(kSmallTable);
    engine::Prefs::SetInt("Localization", static_cast<int>(ELanguage::Russian));
    engine::Application::SetSystemLanguage(SystemLanguage::German);
    EXPECT_EQ(MyLocalizationManager::LoadKey("_HELLO"), "Hallo");
    // The language written is flushed to disk at once.
    auto onDisk = engine::Files::ReadText(engine::Prefs::path()).value_or("");
    EXPECT_NE(onDisk.find("\"Localization\""), std::string::npos);

    // The cache mode reads it back; anything that is no language gives English.
    MyLocalizationManager::ResetForTesting();
    // Set after the reset and before the first lookup, which is when the mode takes effect.
    MyLocalizationManager::MODE = EMode::LOAD_FROM_CACHE;
    engine::Prefs::SetInt("Localization", static_cast<int>(ELanguage::Italian));
    EXPECT_EQ(MyLocalizationManager::LoadKey("_HELLO"), "Ciao");
    // Below the range, zero, and past its end: none of these is an ELanguage value.
    for (int stored : {-1, 0, 99}) {
        MyLocalizationManager::ResetForTesting();
        MyLocalizationManager::MODE = EMode::LOAD_FROM_CACHE;
        engine::Prefs::SetInt("Localization", stored);
        EXPECT_EQ(MyLocalizationManager::Language(), ELanguage::English) << stored;
    }
}

// With no Russian column the first one is used, giving "Hello". For French the _SHORT row has one
// cell where the second is needed, so the key is shown and not the English text.
TEST_F(LocalizationTest, AHeaderWithoutTheLanguageKeepsTheFirstColumnAndShortRowsShowTheKey) {
    UseTable("KEY,English,French\n_HELLO,Hello,Bonjour\n_SHORT,Only\n");
    engine::Application::SetSystemLanguage(SystemLanguage::Russian);
    EXPECT_EQ(MyLocalizationManager::LoadKey("_HELLO"), "Hello");
    MyLocalizationManager::ResetForTesting();
    engine::Application::SetSystemLanguage(SystemLanguage::French);
    EXPECT_EQ(MyLocalizationManager::LoadKey("_HELLO"), "Bonjour");
    EXPECT_EQ(MyLocalizationManager::LoadKey("_SHORT"), "_SHORT");
}

TEST_F(LocalizationTest, AMissingTableShowsKeysAndIsReadOnceItExists) {
    // The resource root is global, so it is saved here and put back before the packaged table is
    // read.
    auto root = engine::Resources::root();
    engine::Resources::SetRoot(data_->path());
    EXPECT_EQ(MyLocalizationManager::LoadKey("_DIALOG_BUTTON_OK"), "_DIALOG_BUTTON_OK");
    engine::Resources::SetRoot(root);
    // Loads again without a reset, so the earlier failure must not have been kept as the final
    // state.
    MyLocalizationManager::LoadLanguage(ELanguage::English);
    EXPECT_EQ(MyLocalizationManager::LoadKey("_DIALOG_BUTTON_OK"), "OK");
}

// In JSON format the resource is named after the language in lower case. A number is turned into
// text, so 3 reads "3", while a null counts as missing and gives the key back.
TEST_F(LocalizationTest, JsonFormatReadsOneFilePerLanguage) {
    MyLocalizationManager::FORMAT = EFormat::JSON;
    engine::Resources::Override("Configs/Localization/br_portuguese",
                                R"({"_HELLO":"Olá","_NULL":null,"_N":3})");
    engine::Application::SetSystemLanguage(SystemLanguage::Portuguese);
    EXPECT_EQ(MyLocalizationManager::LoadKey("_HELLO"), "Olá");
    EXPECT_EQ(MyLocalizationManager::LoadKey("_N"), "3");
    EXPECT_EQ(MyLocalizationManager::LoadKey("_NULL"), "_NULL");
    // The file holds a single language, so there is no column to pick and the index stays at 0.
    EXPECT_EQ(MyLocalizationManager::LanguageIndex(), 0);
}

// Guards the shipped data itself: seven filled cells in each row, the keys that are asked for by
// name, and a {0} in each translation that is formatted with an argument.
TEST_F(LocalizationTest, PackagedTableHasEveryLanguageForEveryKey) {
    auto text = engine::Resources::LoadText(MyLocalizationManager::kTableResource);
    ASSERT_TRUE(text);
    // Parsed directly instead of through the manager, so all columns can be checked at once. The
    // last argument is a backslash followed by the letter n, not a line break.
    auto table = MyCSV::DeserializeByRowAndRowName(*text, false, ',', '"', "\\n");
    ASSERT_FALSE(table.empty());
    // The header is kept as the first entry, its first cell serving as the key, so the loop below
    // checks it as well.
    EXPECT_EQ(table.entries().front().second,
              (std::vector<std::string>{"English", "French", "Italian", "German", "Spanish",
                                        "Br_Portuguese", "Russian"}));
    for (const auto& [key, cells] : table.entries()) {
        // Asserted rather than expected: a short row would show its key in the languages it lacks.
        ASSERT_EQ(cells.size(), 7u) << key;
        // The trim knows Unicode spaces, so a cell holding only a no-break space counts as empty.
        for (const auto& cell : cells) EXPECT_FALSE(UnicodeText::Trim(cell).empty()) << key;
    }
    // Keys the dialogs ask for, and the prefixed families completed.
    for (const char* key :
         {"_DIALOG_BUTTON_OK", "_DIALOG_BUTTON_TRY_AGAIN", "_DIALOG_SAVING",
          "_DIALOG_TITLE_NO_INTERNET", "_DIALOG_CONTENT_SAVE_CONFIRMATION", "_REWIND_HEADER",
          "_REWIND_CONTENT", "_CONTROL_REMAP_BIND_KEY", "_CONTROLS_FUNCTION_START",
          "_SETTINGS_FILTER_SCANLINES", "_SIGN_IN_LOG_OUT", "_LOCAL_NOTIFICATION_1",
          "_LOCAL_NOTIFICATION_7", "LEGAL_AD_SETTING_PREFERENCE_CHANGE"})
        EXPECT_TRUE(table.Contains(key)) << key;
    // Texts formatted with an argument carry the placeholder in every language.
    for (const char* key :
         {"_DIALOG_CONTENT_SAVE_CONFIRMATION", "_SAVE_LOAD_GAME", "_REWIND_CONTENT",
          "_CONTROL_REMAP_BIND_KEY", "_FORCED_UPDATE_BODY", "_RATE_APP_CONTENT_ANDROID"})
        for (const auto& cell : *table.Find(key))
            EXPECT_NE(cell.find("{0}"), std::string::npos) << key;
}

TEST_F(LocalizationTest, PackagedTextsFormatInEachLanguage) {
    engine::Application::SetSystemLanguage(SystemLanguage::French);
    EXPECT_EQ(StringFormat(MyLocalizationManager::LoadKey("_DIALOG_CONTENT_SAVE_CONFIRMATION"), 2),
              "L'emplacement 2 contient déjà une sauvegarde. Voulez-vous la remplacer ?");
    // The argument goes in before the case change, so the slot number becomes part of the text
    // that is upper-cased.
    EXPECT_EQ(
        MyLocalizationManager::ApplyTypeText(
            StringFormat(MyLocalizationManager::LoadKey("_SAVE_LOAD_GAME"), 1), TypeText::Upper),
        "EMPLACEMENT 1");
    // A malformed format from a table never breaks the text.
    EXPECT_EQ(StringFormat("{0 {1}} {", "x"), "{0 {1}} {");
}

// Case conversion works on whole characters, not bytes, and may lengthen the text: ß becomes SS.
// It leaves spaces alone; Trim removes them at the ends, including U+00A0 and U+3000, but not
// between words.
TEST_F(LocalizationTest, UnicodeCaseAndTrim) {
    EXPECT_EQ(UnicodeText::ToUpper("Français"), "FRANÇAIS");
    EXPECT_EQ(UnicodeText::ToUpper("Español "), "ESPAÑOL ");
    EXPECT_EQ(UnicodeText::ToLower("ПРИВЕТ Ünd"), "привет ünd");
    EXPECT_EQ(UnicodeText::ToUpper("straße"), "STRASSE");
    EXPECT_EQ(UnicodeText::Trim("\u00A0\t Olá mundo \u3000\n"), "Olá mundo");
    EXPECT_EQ(UnicodeText::Trim(" \t "), "");
}

// The two sources differ when nothing backs them: zendesk gives the key back, coregame gives an
// empty text.
TEST_F(LocalizationTest, LabelSourcesWithoutTheirManagers) {
    UseTable(kSmallTable);
    EXPECT_EQ(MyLocalizationManager::LabelText("k", LocalizeDic::zendesk, TypeText::Default), "k");
    EXPECT_EQ(MyLocalizationManager::LabelText("k", LocalizeDic::coregame, TypeText::Default), "");
}

// Counts its calls, so a test can tell a label that was refreshed from one that was skipped.
struct FakeLabel : engine::Component, ILocalizedLabel {
    int localized = 0;
    void Localize() override { ++localized; }
};

// A destroyed label is removed from the register, whereas an inactive one is skipped but stays for
// the next refresh.
TEST_F(LocalizationTest, RefreshDropsDestroyedLabelsAndSkipsInactiveOnes) {
    auto* a = engine::GameObject::Create("a")->AddComponent<FakeLabel>();
    auto* b = engine::GameObject::Create("b")->AddComponent<FakeLabel>();
    auto* c = engine::GameObject::Create("c")->AddComponent<FakeLabel>();
    auto* plain = engine::GameObject::Create("plain")->AddComponent<engine::Component>();
    for (engine::Component* x :
         {static_cast<engine::Component*>(a), static_cast<engine::Component*>(b),
          static_cast<engine::Component*>(c), plain})
        MyLocalizationManager::Register(x);
    // Four components were passed in, but the plain one is no ILocalizedLabel and is not counted.
    EXPECT_EQ(MyLocalizationManager::RegisteredCount(), 3u);
    b->gameObject()->SetActive(false);
    engine::Destroy(c->gameObject());
    // Lets the destruction of c finish, so that Refresh finds it gone.
    Step();
    MyLocalizationManager::Refresh();
    EXPECT_EQ(a->localized, 1);
    EXPECT_EQ(b->localized, 0);
    // a and the inactive b remain; only c was dropped.
    EXPECT_EQ(MyLocalizationManager::RegisteredCount(), 2u);
    MyLocalizationManager::Unregister(a);
    EXPECT_EQ(MyLocalizationManager::RegisteredCount(), 1u);
}

// One particular line is left out of the credits unless the pixel-perfect preference is set. With
// it off, the four lines here become three and the others keep their order.
TEST_F(LocalizationTest, CreditsKeepTheirPixelPerfectLineOnlyWithPixelPerfect) {
    engine::Resources::Override("Configs/CREDITS", "Team\nA Person\nEdda Marrow\nThanks");
    EXPECT_EQ(MyLocalizationManager::GetCredits(), "Team\nA Person\nThanks");
    engine::Prefs::SetInt("KEY_PIXEL_PERFECT", 1);
    EXPECT_EQ(MyLocalizationManager::GetCredits(), "Team\nA Person\nEdda Marrow\nThanks");
    // Goes back to the packaged credits with the preference still on, so they must contain the
    // exact line that the filter looks for.
    engine::Resources::ClearOverrides();
    EXPECT_NE(
        MyLocalizationManager::GetCredits().find(MyLocalizationManager::kPixelPerfectCreditLine),
        std::string::npos);
}

TEST_F(LocalizationTest, CountryCodeIsAskedAnewAtEveryCall) {
    int asked = 0;
    // The answer changes between calls, so a cached country would return FR twice and fail.
    CountryDetectorAndroid::SetDeviceCountryPlugin([&] { return ++asked == 1 ? "FR" : "CA"; });
    EXPECT_EQ(MyLocalizationManager::CountryCode(), "FR");
    EXPECT_EQ(MyLocalizationManager::CountryCode(), "CA");
    CountryDetectorAndroid::SetDeviceCountryPlugin(nullptr);
    // With no plugin installed the country falls back to US.
    EXPECT_EQ(MyLocalizationManager::CountryCode(), "US");
}

// ---- second table

class SecondTableTest : public vh::test::WorldTest {};

// A later record with the same ID replaces the earlier one whole, without merging, so the French
// text is lost. IDs are case-sensitive, which keeps k and K apart.
TEST_F(SecondTableTest, LastMatchingRecordWinsAndAMissingTextIsEmpty) {
    CoreGame::Localization table;
    ASSERT_TRUE(table.LoadData("corvane", R"({"corvane":[
        {"ID":"k","English":"first","French":"premier"},
        {"ID":"K","English":"other case"},
        {"ID":"k","English":"second"},
        {"English":"no id"},
        "not a record"]})"));
    EXPECT_EQ(table.GetString("k", "English"), "second");
    EXPECT_EQ(table.GetString("k", "French"), "");  // the later record has no French
    EXPECT_EQ(table.GetString("K", "English"), "other case");
    EXPECT_EQ(table.GetString("missing", "English"), "");
    // Of the five elements only the bare string is dropped. The record without an ID is kept,
    // though no lookup by ID reaches it.
    EXPECT_EQ(table.records().size(), 4u);
}

// Records may also sit in an object. The member names a and b are ignored and the ID field inside
// still decides the key.
TEST_F(SecondTableTest, RecordsMayBeAnObjectOfRecords) {
    CoreGame::Localization table;
    ASSERT_TRUE(table.LoadData(
        "corvane",
        R"({"corvane":{"a":{"ID":"k","Russian":"да"},"b":{"ID":"j","Russian":"нет"}}})"));
    EXPECT_EQ(table.GetString("k", "Russian"), "да");
    EXPECT_EQ(table.GetString("j", "Russian"), "нет");
    EXPECT_FALSE(table.LoadData("corvane", "not json"));
    // A failed load also clears what was loaded before, so callers cannot count on the old texts
    // after a false result.
    EXPECT_EQ(table.GetString("k", "Russian"), "");
    // Valid JSON still fails when the named top-level member is absent.
    EXPECT_FALSE(table.LoadData("corvane", R"({"other":[]})"));
}

// This table labels the language "Brazilian Portuguese", unlike the CSV header's Br_Portuguese;
// the decoy text catches a mix-up of the two.
TEST_F(SecondTableTest, DeviceLanguageUnlessOneIsGiven) {
    CoreGame::Localization table;
    ASSERT_TRUE(table.LoadData("corvane", R"({"corvane":[{"ID":"k","English":"en","French":"fr",
        "Brazilian Portuguese":"pt","Br_Portuguese":"wrong"}]})"));
    engine::Application::SetSystemLanguage(SystemLanguage::Romanian);
    EXPECT_EQ(CoreGame::Localization::UserLanguage(), "English");
    EXPECT_EQ(table.GetString("k"), "en");
    EXPECT_EQ(table.GetString("k", "French"), "fr");
    // No reload follows, so the lookup must ask for the device language each time it is called.
    engine::Application::SetSystemLanguage(SystemLanguage::Portuguese);
    EXPECT_EQ(table.GetString("k"), "pt");
}

// The static instance is null until the component has been added, and by the time AddComponent
// returns the packaged table is loaded.
TEST_F(SecondTableTest, ManagerLoadsThePackagedTableAndIsEmptyBeforeItWakes) {
    EXPECT_EQ(CorvaneLocalizationMng::instance(), nullptr);
    auto* go = engine::GameObject::Create("Localization");
    auto* mng = go->AddComponent<CorvaneLocalizationMng>();
    ASSERT_NE(mng->Localize(), nullptr);
    engine::Application::SetSystemLanguage(SystemLanguage::German);
    EXPECT_EQ(mng->GetDirectString("SUPPORT_BUTTON_SKIP"), "Überspringen");
    EXPECT_EQ(mng->GetDirectString("SUPPORT_BUTTON_SKIP", "Spanish"), "Omitir");
    EXPECT_EQ(mng->GetDirectString("UNKNOWN"), "");
    // Every record of the packaged table has all seven languages.
    for (const auto& r : mng->Localize()->records()) {
        // The ID may be absent in a record, so it is asserted before being dereferenced in the
        // message below.
        ASSERT_TRUE(r.id);
        for (const char* lang : {"English", "French", "German", "Italian", "Spanish", "Russian",
                                 "Brazilian Portuguese"})
            EXPECT_TRUE(r.texts.count(lang)) << *r.id << " " << lang;
    }

    // With the table taken away a lookup gives an empty text instead of following a null pointer.
    mng->localization.reset();
    EXPECT_EQ(mng->GetDirectString("SUPPORT_BUTTON_SKIP"), "");
}

}  // namespace
