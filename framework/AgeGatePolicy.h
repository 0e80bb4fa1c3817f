#pragma once

#include "framework/GameConfigs.h"

// The age rules of the consent store: the limits of the applied country regulation, the fixed
// ages and the two availability flags derived from the entered age.
class AgeGatePolicy {
public:
    static constexpr int MAX_AGE = 200;
    static constexpr int ADS_AGE = 13;
    static constexpr int SOCIALNETWORKS_AGE = 13;
    // The split between the two age topics of push messaging.
    static constexpr int STANDARD_AGE = 13;
    static constexpr const char* KEY_SOCIALNETWORKS_AVAILABLE = "key_socialnetworks_available";
    static constexpr const char* KEY_ADS_AVAILABLE = "key_ads_available";

    // "KEY_SAVED_LIMIT_OVER_AGE", default 13.
    static int RESTRICTED_AGE_OVERAGE();
    // "KEY_SAVED_LIMIT_UNDER_AGE", default 13.
    static int RESTRICTED_AGE_UNDERAGE();
    // The class of `age` under the saved limits: negative or at least the over-age limit is
    // overage, at least the under-age limit midage, else underage.
    static GameConfigs::TYPE_AGE AgeClass(int age);

    // Stored as 1 or 0; true when above 0 (defaults: social networks 0, ads 1).
    static bool IsSocialNetworksAvailable();
    static void SetIsSocialNetworksAvailable(bool value);
    static bool IsAdsAvailable();
    static void SetIsAdsAvailable(bool value);

    // False (and nothing changed) above MAX_AGE; otherwise sets the flags for the age.
    static bool IsValidAge(int age);
    // -1 (no age): both flags true; otherwise each flag by its age limit.
    static void SetUserPolicyByAge(int age);
};
