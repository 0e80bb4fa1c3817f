// The consent part of GameConfigs beyond the snapshot accessors: the flow and reference
// versions and the application of a country-regulation table.
#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "framework/AgeGatePolicy.h"
#include "framework/CountryRegulation.h"
#include "framework/GameConfigs.h"

namespace {

constexpr const char* kUserAgeKey = "KEY_USER_AGE";

bool IsOne(const char* key) {
    return engine::Prefs::GetInt(key, 0) == 1;
}
void SetFlag(const char* key, bool value) {
    engine::Prefs::SetInt(key, value ? 1 : 0);
}

}  // namespace

bool GameConfigs::CanPushNotify() {
    // An age that was never stored reaches AgeClass as -1, so the policy decides how an unknown
    // age counts. Accepted consent is needed in either case.
    const int age = engine::Prefs::GetInt(kUserAgeKey, -1);
    return AgeGatePolicy::AgeClass(age) != TYPE_AGE::underage && ConsentAccepted();
}

int GameConfigs::ConsentFlowVersion() {
    return engine::Prefs::GetInt(KEY_CONSENT_FLOW_VERSION, 0);
}
void GameConfigs::SetConsentFlowVersion(int value) {
    // The version only rises. With 2 stored, 1 or 2 changes nothing, while 3 is stored and
    // withdraws consent, with ads back to generic and tracking to anonymous, so the user has to be
    // asked again.
    if (value <= ConsentFlowVersion()) return;
    engine::Prefs::SetInt(KEY_CONSENT_FLOW_VERSION, value);
    SetConsentAccepted(false);
    SetIsAdTypeGeneric(true);
    SetIsAnonymousTracking(true);
}

int GameConfigs::LegalReferenceVersion() {
    return engine::Prefs::GetInt(KEY_LEGAL_REFERENCE_VERSION, 1);
}
void GameConfigs::SetLegalReferenceVersion(int value) {
    engine::Prefs::SetInt(KEY_LEGAL_REFERENCE_VERSION, value);
}
bool GameConfigs::LegalReferenceUpdated() {
    return IsOne(KEY_LEGAL_REFERENCE_UPDATED);
}
void GameConfigs::SetLegalReferenceUpdated(bool value) {
    SetFlag(KEY_LEGAL_REFERENCE_UPDATED, value);
}

int GameConfigs::CountryReferenceVersion() {
    const int stored = engine::Prefs::GetInt(KEY_COUNTRY_REFERENCE_VERSION, cifVersion);
    // cifVersion is the lower bound, and reading repairs the stored value: with cifVersion 3, a
    // stored 2 is overwritten and 3 returned, while a stored 5 is returned as it is.
    if (stored < cifVersion) {
        engine::Prefs::SetInt(KEY_COUNTRY_REFERENCE_VERSION, cifVersion);
        return cifVersion;
    }
    return stored;
}
void GameConfigs::SetCountryReferenceVersion(int value) {
    engine::Prefs::SetInt(KEY_COUNTRY_REFERENCE_VERSION, value);
}
int GameConfigs::LastCountryReferenceVersion() {
    // -1 means that no version has been stored yet.
    return engine::Prefs::GetInt(KEY_LAST_COUNTRY_REFERENCE_VERSION, -1);
}
void GameConfigs::SetLastCountryReferenceVersion(int value) {
    engine::Prefs::SetInt(KEY_LAST_COUNTRY_REFERENCE_VERSION, value);
}
bool GameConfigs::CountryRefenrenceUpdated() {
    return IsOne(KEY_COUNTRY_REFERENCE_UPDATED);
}
void GameConfigs::SetCountryRefenrenceUpdated(bool value) {
    SetFlag(KEY_COUNTRY_REFERENCE_UPDATED, value);
}

bool GameConfigs::UpdateCountryIndex(const std::string& countryRegulations) {
    // The table is parsed before anything is assigned, so a malformed one leaves the country type,
    // limits and consent as they were.
    const auto entries = ReadCountryRegulation(countryRegulations);
    if (!entries) {
        engine::Log::Error("[GameConfigs] the country-regulation table is malformed");
        return false;
    }
    const std::string country = common::Lower(CountryCode());
    const CountryRegulationEntry* match = nullptr;
    for (const auto& entry : *entries) {
        const std::string id = common::Lower(entry.id);
        // The loop stops at the country's own entry, so a "default" placed after it is not read.
        // That does no harm, as the default age is used only without a match, and then the whole
        // table has been read.
        if (id == "default") idDefaultAge = entry.age;
        if (id == country) {
            match = &entry;
            break;
        }
    }
    if (match) {
        if (match->type == "ccpa")
            eCountryType = TYPE_COUNTRY_INDEX::ccpa;
        else if (match->type == "coppa")
            eCountryType = TYPE_COUNTRY_INDEX::coppa;
        else if (match->type == "consent")
            eCountryType = TYPE_COUNTRY_INDEX::gdpr;
        if (eCountryType == TYPE_COUNTRY_INDEX::ccpa) {
            // A ccpa entry with age 13 and overAge 16 gives the limits 13 and 16; an entry of
            // another type with age 16 gives 16 for both.
            userAgeGateUnderage = match->age;
            // A ccpa entry always carries it; an earlier regime's entry of another type may not.
            userAgeGateOverAge = match->overAge.value_or(match->age);
        } else {
            userAgeGateUnderage = userAgeGateOverAge = match->age;
        }
    } else {
        userAgeGateUnderage = userAgeGateOverAge = idDefaultAge;
        eCountryType = TYPE_COUNTRY_INDEX::coppa;
    }

    // A changed country always resets consent. For the same country, a different type or limit
    // counts only while the reference is marked as updated.
    bool reset = false;
    if (CountryCode() != SavedCountryCode())
        reset = true;
    else if (CountryRefenrenceUpdated())
        reset = eCountryType != SavedCountryType() || userAgeGateUnderage != SavedLimitUnderAge() ||
                userAgeGateOverAge != SavedLimitOverAge();
    if (reset) {
        SetCountryRefenrenceUpdated(false);
        SetConsentAccepted(false);
        SetIsAdTypeGeneric(true);
        SetIsAnonymousTracking(true);
        // The saved values change only together with a reset, so a difference passed over while
        // the mark was off is still found by a later call with the mark on.
        SetSavedCountryType(eCountryType);
        SetSavedCountryCode(CountryCode());
        SetSavedLimitOverAge(userAgeGateOverAge);
        SetSavedLimitUnderAge(userAgeGateUnderage);
    }
    // Set last, once type and limits are in place; the malformed-table return above does not reach
    // it.
    isUpdateCountryIndexCompleted = true;
    return true;
}
