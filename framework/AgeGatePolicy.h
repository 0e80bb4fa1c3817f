#pragma once

// The age rules of the consent store: the limits of the applied country regulation and the
// fixed ages.
class AgeGatePolicy {
public:
    static constexpr int MAX_AGE = 200;
    static constexpr int ADS_AGE = 13;
    static constexpr int SOCIALNETWORKS_AGE = 13;
    // The split between the two age topics of push messaging.
    static constexpr int STANDARD_AGE = 13;

    // "KEY_SAVED_LIMIT_OVER_AGE", default 13.
    static int RESTRICTED_AGE_OVERAGE();
    // "KEY_SAVED_LIMIT_UNDER_AGE", default 13.
    static int RESTRICTED_AGE_UNDERAGE();
};
