#include "framework/AgeGatePolicy.h"

#include "framework/GameConfigs.h"

int AgeGatePolicy::RESTRICTED_AGE_OVERAGE() {
    return GameConfigs::SavedLimitOverAge();
}
int AgeGatePolicy::RESTRICTED_AGE_UNDERAGE() {
    return GameConfigs::SavedLimitUnderAge();
}
