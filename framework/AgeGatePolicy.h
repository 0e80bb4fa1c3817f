#pragma once

// The age limits of the applied country regulation, as the consent store keeps them.
class AgeGatePolicy {
public:
    // "KEY_SAVED_LIMIT_OVER_AGE", default 13.
    static int RESTRICTED_AGE_OVERAGE();
    // "KEY_SAVED_LIMIT_UNDER_AGE", default 13.
    static int RESTRICTED_AGE_UNDERAGE();
};
