/*
 * Sorts ages by the saved limits and keeps two permissions, social networks and ads, in the
 * preference store. IsValidAge does more than test: accepting an age also stores both permissions
 * for it. Until something is stored, social networks read as unavailable and ads as available.
 */
#include "framework/AgeGatePolicy.h"

#include "engine/io/Prefs.h"

int AgeGatePolicy::RESTRICTED_AGE_OVERAGE() {
    return GameConfigs::SavedLimitOverAge();
}
int AgeGatePolicy::RESTRICTED_AGE_UNDERAGE() {
    return GameConfigs::SavedLimitUnderAge();
}

// With limits of 16 and 13, 16 is overage, 13 to 15 are midage and 12 is underage; equal limits
// leave no midage.
GameConfigs::TYPE_AGE AgeGatePolicy::AgeClass(int age) {
    if (age < 0 || age >= RESTRICTED_AGE_OVERAGE()) return GameConfigs::TYPE_AGE::overage;
    if (age >= RESTRICTED_AGE_UNDERAGE()) return GameConfigs::TYPE_AGE::midage;
    return GameConfigs::TYPE_AGE::underage;
}

bool AgeGatePolicy::IsSocialNetworksAvailable() {
    return engine::Prefs::GetInt(KEY_SOCIALNETWORKS_AVAILABLE, 0) > 0;
}
void AgeGatePolicy::SetIsSocialNetworksAvailable(bool value) {
    engine::Prefs::SetInt(KEY_SOCIALNETWORKS_AVAILABLE, value ? 1 : 0);
}
bool AgeGatePolicy::IsAdsAvailable() {
    return engine::Prefs::GetInt(KEY_ADS_AVAILABLE, 1) > 0;
}
void AgeGatePolicy::SetIsAdsAvailable(bool value) {
    engine::Prefs::SetInt(KEY_ADS_AVAILABLE, value ? 1 : 0);
}

bool AgeGatePolicy::IsValidAge(int age) {
    if (age > MAX_AGE) return false;
    SetUserPolicyByAge(age);
    return true;
}

void AgeGatePolicy::SetUserPolicyByAge(int age) {
    if (age == -1) {
        SetIsSocialNetworksAvailable(true);
        SetIsAdsAvailable(true);
        return;
    }
    SetIsSocialNetworksAvailable(age >= SOCIALNETWORKS_AGE);
    SetIsAdsAvailable(age >= ADS_AGE);
}
