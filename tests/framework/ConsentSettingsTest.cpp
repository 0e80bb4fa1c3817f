/*
 * Checks how consent, the country's regulation and the age limits are stored and applied. A
 * regulation table and the device's country code give the values of the current run; accepting
 * consent copies them into the saved preferences, and age checks work from the saved limits. A
 * later table can clear the consent again, depending on the saved country and, while the update
 * mark is set, on the other saved values. The run values are static state, so the fixture resets
 * them around each test, and many sequences here depend on the order of their calls.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "framework/AgeGatePolicy.h"
#include "framework/CountryRegulation.h"
#include "framework/GameConfigs.h"
#include "tests/support/WorldFixture.h"

namespace {

using Regime = GameConfigs::TYPE_COUNTRY_INDEX;
using Age = GameConfigs::TYPE_AGE;

// Ages appear both as numbers and as text, and ids in both cases, because the reader takes either
// form. The entry "xx" has a type that names no regime.
constexpr const char* kTable = R"({"countries":[
  {"id":"default","type":"consent","age":"16"},
  {"id":"US","type":"ccpa","age":13,"overAge":"16"},
  {"id":"de","type":"consent","age":"16"},
  {"id":"jp","type":"coppa","age":13},
  {"id":"xx","type":"unknown","age":14}]})";

class ConsentSettingsTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameConfigs::ResetForTesting();
    }
    void TearDown() override {
        GameConfigs::ResetForTesting();
        WorldTest::TearDown();
    }
    // The cached code is cleared first, since a known code is kept and the new override would not
    // be asked. The lambda copies the code because it outlives the parameter.
    static void Country(const std::string& code) {
        GameConfigs::countryCode.clear();
        GameConfigs::countryCodeOverride = [code] { return std::optional<std::string>(code); };
    }
};

TEST_F(ConsentSettingsTest, FirstStartDefaults) {
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    EXPECT_EQ(GameConfigs::SavedCountryType(), Regime::coppa);
    EXPECT_EQ(GameConfigs::SavedLimitUnderAge(), 13);
    EXPECT_EQ(GameConfigs::SavedLimitOverAge(), 13);
    EXPECT_EQ(GameConfigs::LegalReferenceVersion(), 1);
    EXPECT_EQ(GameConfigs::LastCountryReferenceVersion(), -1);
    // An age of -1 stands for no known age and is classed as overage.
    EXPECT_EQ(AgeGatePolicy::AgeClass(-1), Age::overage);
    EXPECT_FALSE(AgeGatePolicy::IsSocialNetworksAvailable());
    EXPECT_TRUE(AgeGatePolicy::IsAdsAvailable());
}

TEST_F(ConsentSettingsTest, InvertedKeysAndExactOneFlags) {
    EXPECT_TRUE(GameConfigs::IsAdTypeGeneric());
    EXPECT_TRUE(GameConfigs::IsAnonymousTracking());
    GameConfigs::SetIsAdTypeGeneric(false);
    GameConfigs::SetIsAnonymousTracking(true);
    // Both settings are stored the other way round: generic ads off is stored as 1, and anonymous
    // tracking on is stored as 0. The fallback -9 would show a key that was not written.
    EXPECT_EQ(engine::Prefs::GetInt(GameConfigs::KEY_AD_TYPE_SELECTION, -9), 1);
    EXPECT_EQ(engine::Prefs::GetInt(GameConfigs::KEY_TRACKING_ANONYMOUS, -9), 0);
    // The flags hold only for exactly 1.
    for (const char* key :
         {GameConfigs::KEY_CONSENT_ACCEPTED, GameConfigs::KEY_CONSENT_UPDATED,
          GameConfigs::KEY_LEGAL_REFERENCE_UPDATED, GameConfigs::KEY_COUNTRY_REFERENCE_UPDATED})
        engine::Prefs::SetInt(key, 2);
    // The stored 2 is not zero, so a plain test for non-zero would wrongly read these flags as
    // set.
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    EXPECT_FALSE(GameConfigs::ConsentUpdated());
    EXPECT_FALSE(GameConfigs::LegalReferenceUpdated());
    EXPECT_FALSE(GameConfigs::CountryRefenrenceUpdated());
}

TEST_F(ConsentSettingsTest, StoredRegimeOutOfRangeReadsCoppa) {
    // Valid values are 0 to 2, so -1 and 3 are the nearest values outside the range on either
    // side.
    for (int stored : {-1, 3, 99}) {
        engine::Prefs::SetInt(GameConfigs::KEY_SAVED_COUNTRY_TYPE, stored);
        EXPECT_EQ(GameConfigs::SavedCountryType(), Regime::coppa) << stored;
    }
    engine::Prefs::SetInt(GameConfigs::KEY_SAVED_COUNTRY_TYPE, 2);
    EXPECT_EQ(GameConfigs::SavedCountryType(), Regime::ccpa);
}

TEST_F(ConsentSettingsTest, FlowVersionOnlyRisesAndClearsInOrder) {
    GameConfigs::SetConsentAccepted(true);
    GameConfigs::SetIsAdTypeGeneric(false);
    GameConfigs::SetIsAnonymousTracking(false);
    // Raising the version withdraws the consent and puts both choices back to their restrictive
    // defaults, so the user has to be asked again.
    GameConfigs::SetConsentFlowVersion(2);
    EXPECT_EQ(GameConfigs::ConsentFlowVersion(), 2);
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    EXPECT_TRUE(GameConfigs::IsAdTypeGeneric());
    EXPECT_TRUE(GameConfigs::IsAnonymousTracking());
    // Equal or lower: nothing changes.
    GameConfigs::SetConsentAccepted(true);
    GameConfigs::SetIsAdTypeGeneric(false);
    for (int v : {2, 1, 0}) GameConfigs::SetConsentFlowVersion(v);
    EXPECT_EQ(GameConfigs::ConsentFlowVersion(), 2);
    EXPECT_TRUE(GameConfigs::ConsentAccepted());
    EXPECT_FALSE(GameConfigs::IsAdTypeGeneric());
    // The higher version is written straight to the preferences, as if saved by an earlier run.
    // The setter must compare with what is stored and leave 5 in place.
    engine::Prefs::SetInt(GameConfigs::KEY_CONSENT_FLOW_VERSION, 5);
    GameConfigs::SetConsentFlowVersion(2);
    EXPECT_EQ(GameConfigs::ConsentFlowVersion(), 5);
}

TEST_F(ConsentSettingsTest, CountryReferenceVersionIsFlooredAndWritten) {
    EXPECT_EQ(GameConfigs::CountryReferenceVersion(), 3);
    engine::Prefs::SetInt(GameConfigs::KEY_COUNTRY_REFERENCE_VERSION, 1);
    EXPECT_EQ(GameConfigs::CountryReferenceVersion(), 3);
    // Reading has a side effect: a stored 1 is lifted to 3, and the 3 is written back to the
    // preferences.
    EXPECT_EQ(engine::Prefs::GetInt(GameConfigs::KEY_COUNTRY_REFERENCE_VERSION, 0), 3);
    GameConfigs::SetCountryReferenceVersion(7);
    EXPECT_EQ(GameConfigs::CountryReferenceVersion(), 7);
}

TEST_F(ConsentSettingsTest, AcceptanceTakesTheSnapshotOfTheRun) {
    Country("us");
    ASSERT_TRUE(GameConfigs::UpdateCountryIndex(kTable));
    // These two values are planted to be overwritten. Accepting copies the run's values from the
    // "US" entry, ccpa with limits 13 and 16, so neither gdpr nor 99 may survive.
    GameConfigs::SetSavedCountryType(Regime::gdpr);
    GameConfigs::SetSavedLimitOverAge(99);
    GameConfigs::SetConsentAccepted(true);
    EXPECT_TRUE(GameConfigs::ConsentAccepted());
    EXPECT_EQ(GameConfigs::SavedCountryType(), Regime::ccpa);
    EXPECT_EQ(GameConfigs::SavedCountryCode(), "us");
    EXPECT_EQ(GameConfigs::SavedLimitUnderAge(), 13);
    EXPECT_EQ(GameConfigs::SavedLimitOverAge(), 16);
    // Withdrawing takes none.
    GameConfigs::eCountryType = Regime::gdpr;
    // The run now says gdpr, but the saved regime has to stay ccpa, because only giving consent
    // takes a snapshot.
    GameConfigs::SetConsentAccepted(false);
    EXPECT_EQ(GameConfigs::SavedCountryType(), Regime::ccpa);
}

TEST_F(ConsentSettingsTest, ConsentBeforeAnyTableSnapshotsCoppaZeroZero) {
    Country("us");
    GameConfigs::SetConsentAccepted(true);
    EXPECT_EQ(GameConfigs::SavedCountryType(), Regime::coppa);
    // The run's limits are still 0 because no table has been applied. With both saved limits at 0,
    // even an age of 5 reaches the overage limit.
    EXPECT_EQ(GameConfigs::SavedLimitUnderAge(), 0);
    EXPECT_EQ(AgeGatePolicy::AgeClass(5), Age::overage);
    // The arriving table finds other limits and clears the consent.
    GameConfigs::SetCountryRefenrenceUpdated(true);
    // The country is "us" both times, so only the mark set above allows the comparison that finds
    // 0 and 0 against 13 and 16.
    ASSERT_TRUE(GameConfigs::UpdateCountryIndex(kTable));
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    EXPECT_EQ(GameConfigs::SavedLimitOverAge(), 16);
}

// One table applied for one country, with the regime and the two limits the run should hold
// afterwards.
struct Application {
    const char* name;
    const char* country;
    const char* table;
    Regime regime;
    int under, over;
};

TEST_F(ConsentSettingsTest, UpdateCountryIndexAppliesTheCountrysEntry) {
    // An entry without "overAge" uses its age for both limits, so "de" gives 16 and 16. A country
    // without an entry takes the age of "default" but stays under coppa, although that entry's
    // type is consent. Without a default the age is 13.
    const Application cases[] = {
        {"matched gdpr", "de", kTable, Regime::gdpr, 16, 16},
        {"id case ignored, numbers as text or number", "us", kTable, Regime::ccpa, 13, 16},
        {"coppa", "jp", kTable, Regime::coppa, 13, 13},
        {"unknown type keeps the regime", "xx", kTable, Regime::coppa, 14, 14},
        {"no entry: default age under coppa", "fr", kTable, Regime::coppa, 16, 16},
        {"no entry and no default", "fr",
         R"({"countries":[{"id":"de","type":"consent","age":16}]})", Regime::coppa, 13, 13},
        {"default after the match is not read", "de",
         R"({"countries":[{"id":"de","type":"consent","age":15},{"id":"DEFAULT","age":40}]})",
         Regime::gdpr, 15, 15},
    };
    for (const auto& c : cases) {
        // Regime and fallback age carry over from one table to the next within a run, so each case
        // has to start from a fresh state.
        GameConfigs::ResetForTesting();
        Country(c.country);
        ASSERT_TRUE(GameConfigs::UpdateCountryIndex(c.table)) << c.name;
        EXPECT_EQ(GameConfigs::eCountryType, c.regime) << c.name;
        EXPECT_EQ(GameConfigs::userAgeGateUnderage, c.under) << c.name;
        EXPECT_EQ(GameConfigs::userAgeGateOverAge, c.over) << c.name;
        EXPECT_TRUE(GameConfigs::isUpdateCountryIndexCompleted) << c.name;
    }
}

TEST_F(ConsentSettingsTest, FallbackAgeCarriesOverWithinTheRun) {
    Country("fr");
    ASSERT_TRUE(GameConfigs::UpdateCountryIndex(kTable));  // default 16
    ASSERT_TRUE(GameConfigs::UpdateCountryIndex(R"({"countries":[]})"));
    // The second table has neither an entry nor a default. After a reset that would give 13; here
    // the 16 from the first table's default is still in force.
    EXPECT_EQ(GameConfigs::userAgeGateUnderage, 16);
}

TEST_F(ConsentSettingsTest, CcpaLimitsGiveMidage) {
    Country("us");
    ASSERT_TRUE(GameConfigs::UpdateCountryIndex(kTable));
    GameConfigs::SetConsentAccepted(true);
    // The lower limit is the first age that is no longer underage, and the upper limit is the
    // first that counts as overage: 13 to 15 is midage, 16 is overage.
    EXPECT_EQ(AgeGatePolicy::AgeClass(12), Age::underage);
    EXPECT_EQ(AgeGatePolicy::AgeClass(13), Age::midage);
    EXPECT_EQ(AgeGatePolicy::AgeClass(15), Age::midage);
    EXPECT_EQ(AgeGatePolicy::AgeClass(16), Age::overage);
}

TEST_F(ConsentSettingsTest, SnapshotComparisonOnlyWhileTheMarkIsSet) {
    Country("de");
    // The very first application resets: the saved code starts empty.
    GameConfigs::SetConsentAccepted(true);
    // Accepting has just saved the country code, so it is emptied again by hand. An empty code
    // differs from "de", which resets the consent even though the mark is clear.
    GameConfigs::SetSavedCountryCode("");
    ASSERT_TRUE(GameConfigs::UpdateCountryIndex(kTable));
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    EXPECT_EQ(GameConfigs::SavedCountryCode(), "de");

    // Same country, a different saved regime: kept while the mark is clear.
    GameConfigs::SetConsentAccepted(true);
    // The run holds gdpr for "de", so a saved coppa is a real difference that goes unnoticed until
    // the mark is set.
    GameConfigs::SetSavedCountryType(Regime::coppa);
    ASSERT_TRUE(GameConfigs::UpdateCountryIndex(kTable));
    EXPECT_TRUE(GameConfigs::ConsentAccepted());

    // With the mark set the difference resets, and the mark is cleared.
    GameConfigs::SetCountryRefenrenceUpdated(true);
    // Moved off its default so that the reset of the choice can be seen as well as that of the
    // consent.
    GameConfigs::SetIsAdTypeGeneric(false);
    ASSERT_TRUE(GameConfigs::UpdateCountryIndex(kTable));
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    EXPECT_TRUE(GameConfigs::IsAdTypeGeneric());
    EXPECT_FALSE(GameConfigs::CountryRefenrenceUpdated());
    EXPECT_EQ(GameConfigs::SavedCountryType(), Regime::gdpr);

    // With the mark set and nothing different: no change, the mark stays.
    GameConfigs::SetConsentAccepted(true);
    GameConfigs::SetCountryRefenrenceUpdated(true);
    ASSERT_TRUE(GameConfigs::UpdateCountryIndex(kTable));
    EXPECT_TRUE(GameConfigs::ConsentAccepted());
    // The mark is cleared only together with a reset, so a comparison that finds no difference
    // leaves it set.
    EXPECT_TRUE(GameConfigs::CountryRefenrenceUpdated());

    // A changed device country resets.
    Country("jp");
    ASSERT_TRUE(GameConfigs::UpdateCountryIndex(kTable));
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    EXPECT_EQ(GameConfigs::SavedCountryCode(), "jp");
}

TEST_F(ConsentSettingsTest, MalformedTablesChangeNothing) {
    Country("de");
    GameConfigs::SetConsentAccepted(true);
    // One faulty entry rejects the whole table, even when it belongs to another country than the
    // device's "de". Among the faults are a missing or numeric id, an age with trailing letters,
    // with a fraction or beyond 32 bits, and a ccpa entry whose "overAge" is missing or is no
    // number.
    const char* bad[] = {
        "",
        "not json",
        "[]",
        R"({"countries":{}})",
        R"({"countries":[1]})",
        R"({"countries":[{"type":"consent","age":16}]})",
        R"({"countries":[{"id":7,"age":16}]})",
        R"({"countries":[{"id":"de","age":"16a"}]})",
        R"({"countries":[{"id":"de","age":16.5}]})",
        R"({"countries":[{"id":"de","age":"99999999999"}]})",
        R"({"countries":[{"id":"de"}]})",
        R"({"countries":[{"id":"us","type":"ccpa","age":13}]})",
        R"({"countries":[{"id":"us","type":"ccpa","age":13,"overAge":true}]})",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(ReadCountryRegulation(text)) << text;
        EXPECT_FALSE(GameConfigs::UpdateCountryIndex(text)) << text;
    }
    EXPECT_TRUE(GameConfigs::ConsentAccepted());
    // The completion flag stays false too, so a caller can tell that no table has been applied in
    // this run.
    EXPECT_FALSE(GameConfigs::isUpdateCountryIndexCompleted);
}

TEST_F(ConsentSettingsTest, PackagedTableIsValidWithEveryRegime) {
    const auto text = engine::Resources::LoadText("Configs/country_regulation");
    ASSERT_TRUE(text);
    const auto entries = ReadCountryRegulation(*text);
    ASSERT_TRUE(entries);
    int defaults = 0, ccpa = 0, consent = 0, coppa = 0;
    for (const auto& e : *entries) {
        defaults += e.id == "default";
        consent += e.type == "consent";
        // The default entry is left out of the count, so at least one real country has to be under
        // coppa.
        coppa += e.type == "coppa" && e.id != "default";
        if (e.type == "ccpa") {
            ++ccpa;
            EXPECT_EQ(e.age, 13);
            EXPECT_EQ(e.overAge, 16);
        }
    }
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(ccpa, 1);
    EXPECT_GT(consent, 0);
    EXPECT_GT(coppa, 0);
}

TEST_F(ConsentSettingsTest, CountryCodeIsLowerCasedAndCachedOnlyWhenKnown) {
    int asked = 0;
    std::string answer;
    GameConfigs::countryCodeOverride = nullptr;
    // The override answers as it is; the platform's answer is lowered.
    GameConfigs::countryCodeOverride = [&]() -> std::optional<std::string> {
        ++asked;
        if (answer.empty()) return std::string();
        return answer;
    };
    EXPECT_EQ(GameConfigs::CountryCode(), "");
    EXPECT_EQ(GameConfigs::CountryCode(), "");
    // An empty answer is not cached, so both calls asked. The known "DE" is asked for once and
    // then served from the cache, which makes three in all.
    EXPECT_EQ(asked, 2);
    answer = "DE";
    EXPECT_EQ(GameConfigs::CountryCode(), "DE");
    EXPECT_EQ(GameConfigs::CountryCode(), "DE");
    EXPECT_EQ(asked, 3);
    GameConfigs::countryCodeOverride = nullptr;
    // Without clearing, the cached "DE" would be returned and the platform would not be asked.
    GameConfigs::countryCode.clear();
    EXPECT_EQ(GameConfigs::CountryCode(), "us");  // the desktop plug-in answers "US"
}

TEST_F(ConsentSettingsTest, ValidAgeSetsTheAvailabilityFlags) {
    AgeGatePolicy::SetIsAdsAvailable(true);
    AgeGatePolicy::SetIsSocialNetworksAvailable(true);
    // The check also sets flags. An age above 200 is refused and leaves both as they were; a valid
    // one sets them by its class, so 12 turns them off and 200 turns them on.
    EXPECT_FALSE(AgeGatePolicy::IsValidAge(201));
    EXPECT_TRUE(AgeGatePolicy::IsAdsAvailable());
    EXPECT_TRUE(AgeGatePolicy::IsSocialNetworksAvailable());
    EXPECT_TRUE(AgeGatePolicy::IsValidAge(12));
    EXPECT_FALSE(AgeGatePolicy::IsAdsAvailable());
    EXPECT_FALSE(AgeGatePolicy::IsSocialNetworksAvailable());
    EXPECT_TRUE(AgeGatePolicy::IsValidAge(200));
    EXPECT_TRUE(AgeGatePolicy::IsAdsAvailable());
    // Called for its effect only: both flags go off, so the next call has something to turn back
    // on. The age -1 counts as overage.
    AgeGatePolicy::IsValidAge(3);
    AgeGatePolicy::SetUserPolicyByAge(-1);
    EXPECT_TRUE(AgeGatePolicy::IsAdsAvailable());
    EXPECT_TRUE(AgeGatePolicy::IsSocialNetworksAvailable());
}

TEST_F(ConsentSettingsTest, PushNeedsConsentAndNotUnderage) {
    GameConfigs::SetConsentAccepted(true);
    // The limits are set after accepting, because accepting saves the run's limits, which are 0
    // here, and would overwrite them.
    GameConfigs::SetSavedLimitUnderAge(13);
    GameConfigs::SetSavedLimitOverAge(13);
    engine::Prefs::SetInt("KEY_USER_AGE", 10);
    EXPECT_FALSE(GameConfigs::CanPushNotify());
    engine::Prefs::SetInt("KEY_USER_AGE", 30);
    EXPECT_TRUE(GameConfigs::CanPushNotify());
    // The stored age is still 30, so the refusal now comes from the missing consent alone.
    GameConfigs::SetConsentAccepted(false);
    EXPECT_FALSE(GameConfigs::CanPushNotify());
}

}  // namespace
