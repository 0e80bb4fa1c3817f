/*
 * Reads and raises counters directly in the preference store, where a missing one counts as 0.
 */
#include "framework/AnalyticsCounters.h"

#include "engine/io/Prefs.h"

int AnalyticsCounters::AppOpenCount() {
    return engine::Prefs::GetInt(kAppOpenPref, 0);
}

void AnalyticsCounters::CountSave() {
    engine::Prefs::SetInt(kSessionSavePref, engine::Prefs::GetInt(kSessionSavePref, 0) + 1);
}
