#pragma once

// The analytics pipeline's counters in the preference store. They are read and raised with no
// analytics manager alive; the manager (services/AnalyticsManager) reports them.
class AnalyticsCounters {
public:
    static constexpr const char* kAppOpenPref = "AppOpen";
    static constexpr const char* kSessionSavePref = "SessionSave";

    // App openings counted so far ("AppOpen", 0 when missing).
    static int AppOpenCount();
    // One more save in this session ("SessionSave").
    static void CountSave();
};
