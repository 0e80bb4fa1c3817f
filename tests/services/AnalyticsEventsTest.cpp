// Every reporting operation: the pipelines it feeds, the names and parameter order, the
// once-per-run guards; and the attribution key's checks.
#include <functional>

#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/AttributionSdk.h"
#include "services/AnalyticsManager.h"
#include "tests/services/ServicesFixture.h"

namespace {

using A = AnalyticsManager;
using platform::sdk::AttributionSdk;

// An event as a pipeline got it: its name and its parameter names in order.
struct Seen {
    std::string name;
    std::vector<std::string> keys;
};

// Drops the values but keeps the order and any repeats, so a case states the parameter order here
// and its values separately.
std::vector<std::string> Keys(const A::Params& params) {
    std::vector<std::string> out;
    for (const auto& [k, v] : params) out.push_back(k);
    return out;
}

// Reads both queues straight from the manager. These tests mostly make the managers without
// starting the attribution service, so its events stay in _listPendingEvents and can be inspected
// after the calls; batched events are read from mListEvent.
class AnalyticsEventsTest : public svc::ServicesTest {
protected:
    // The batch stores an event by its enum type, so the name is looked up through NameOf;
    // Attribution() below finds its names stored as text.
    std::vector<Seen> Batch() const {
        std::vector<Seen> out;
        for (const auto& e : analytics->mListEvent)
            out.push_back({A::NameOf(e.Type), Keys(e.Data)});
        return out;
    }
    std::vector<Seen> Attribution() const {
        std::vector<Seen> out;
        for (const auto& [name, params] : analytics->_listPendingEvents)
            out.push_back({name, Keys(params)});
        return out;
    }
    // The value of a parameter of the latest event of that name in either pipeline.
    std::string Value(const std::string& event, const std::string& key) const {
        // Runs from the newest event to the oldest, attribution before batch. An event of the
        // right name that lacks the parameter doesn't end the search: it goes on to older events
        // and then to the batch.
        for (auto it = analytics->_listPendingEvents.rbegin();
             it != analytics->_listPendingEvents.rend(); ++it)
            if (it->first == event)
                for (const auto& [k, v] : it->second)
                    if (k == key) return v;
        // Reached for events that only the batch has. "ad_impression.type" is found here for a
        // banner, because attribution gets that impression as ad_view and sd_content_view_end.
        for (auto it = analytics->mListEvent.rbegin(); it != analytics->mListEvent.rend(); ++it)
            if (A::NameOf(it->Type) == event)
                for (const auto& [k, v] : it->Data)
                    if (k == key) return v;
        // A marker rather than an empty string, because an empty value is a legitimate result:
        // ad_view.ad_id is expected to be "".
        return "<none>";
    }
};

// The size check is an ASSERT because the loop indexes both vectors with the same i. It leaves
// only this helper, so the calling test goes on to its next check.
void ExpectSame(const std::vector<Seen>& got, const std::vector<Seen>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name) << what;
        EXPECT_EQ(got[i].keys, want[i].keys) << what << " " << want[i].name;
    }
}

TEST_F(AnalyticsEventsTest, EveryOperationFeedsItsPipelinesWithItsParametersInOrder) {
    const std::vector<std::string> st{"ses_id", "timestamp"};
    const std::vector<std::string> stt{"ses_id", "timestamp", "type"};
    // The order is part of what is checked, since the key vectors are compared element by element.
    const std::vector<std::string> view{"adLocation", "af_ad_type", "view_complete", "content_type",
                                        "ad_id"};
    const std::vector<std::string> viewEnd{"adLocation", "af_ad_type"};
    struct Case {
        const char* name;
        std::function<void(A&)> run;  // run twice: the guarded ones report once
        // What both queues hold after the two runs together: an unguarded operation is listed
        // twice, one that reports once per run a single time.
        std::vector<Seen> batch, attribution;
        std::map<std::string, std::string> values;  // "event.param" -> value
    };
    const std::vector<Case> cases = {
        {"EmulationBoot",
         [](A& a) { a.EmulationBoot(); },
         {{"emu_boot", {"sec_since_startup"}}},
         {{"emu_boot", {"sec_since_startup"}}},
         {{"emu_boot.sec_since_startup", "12"}}},
        {"PauseMenuOpen",
         [](A& a) { a.PauseMenuOpen(); },
         {{"pause_start", st}, {"pause_start", st}},
         {{"pause_start", st}, {"pause_start", st}},
         {{"pause_start.ses_id", "ses7_1"}}},
        {"PauseMenuClose without an open", [](A& a) { a.PauseMenuClose(); }, {}, {}, {}},
        {"AdInitialize", [](A& a) { a.AdInitialize(); }, {{"ad_init", {}}}, {}, {}},
        {"AdComplete", [](A& a) { a.AdComplete(); }, {{"ad_complete", {}}}, {}, {}},
        {"AdRequest",
         [](A& a) { a.AdRequest(A::EAdType::interstitial); },
         {{"ad_request", stt}, {"ad_request", stt}},
         {{"ad_request", stt}, {"ad_request", stt}},
         {{"ad_request.type", "interstitial"}}},
        {"AdImpression",
         [](A& a) { a.AdImpression(A::EAdType::banner); },
         {{"ad_impression", stt}, {"ad_impression", stt}},
         {{"ad_view", view},
          {"sd_content_view_end", viewEnd},
          {"ad_view", view},
          {"sd_content_view_end", viewEnd}},
         {{"ad_impression.type", "banner"},
          {"ad_view.adLocation", "adImpression"},
          {"ad_view.af_ad_type", "banner"},
          {"ad_view.view_complete", "successful_view"},
          {"ad_view.content_type", "launch_game"},
          {"ad_view.ad_id", ""},
          {"sd_content_view_end.adLocation", "adImpression"}}},
        {"sendAppsFlyerAdViewEvent",
         [](A& a) {
             // The arguments come in another order than the parameters they fill: completion,
             // content type, ad id, ad type, location. The event lists the location first, so
             // swapped arguments show up in the values checked below.
             a.sendAppsFlyerAdViewEvent("successful_view", "save_game", "",
                                        A::NameOf(A::EAdType::incent),
                                        A::NameOf(A::AdLocation::saveSlot));
         },
         {},
         {{"ad_view", view}, {"ad_view", view}},
         {{"ad_view.adLocation", "saveSlot"},
          {"ad_view.af_ad_type", "incent"},
          {"ad_view.content_type", "save_game"}}},
        {"sendAppsFlyerContentViewEndEvent",
         [](A& a) {
             // Here too the ad type is passed before the location, while the event carries
             // adLocation first.
             a.sendAppsFlyerContentViewEndEvent(A::NameOf(A::EAdType::interstitial),
                                                A::NameOf(A::AdLocation::loadSlot));
         },
         {},
         {{"sd_content_view_end", viewEnd}, {"sd_content_view_end", viewEnd}},
         {{"sd_content_view_end.adLocation", "loadSlot"},
          {"sd_content_view_end.af_ad_type", "interstitial"}}},
        {"sendAppsFlyerAdClickEvent",
         [](A& a) { a.sendAppsFlyerAdClickEvent("tile-7"); },
         {},
         {{"ad_cpp_click", {"source", "ad_id"}}, {"ad_cpp_click", {"source", "ad_id"}}},
         {{"ad_cpp_click.source", "Dravik Classics"}, {"ad_cpp_click.ad_id", "tile-7"}}},
        {"SendRewindEvent",
         [](A& a) { a.SendRewindEvent("accepted"); },
         {},
         {{"rewind", {"rewind_status"}}, {"rewind", {"rewind_status"}}},
         {{"rewind.rewind_status", "accepted"}}},
        {"LeaderboardOpen",
         [](A& a) { a.LeaderboardOpen(); },
         {{"leaderboard", st}, {"leaderboard", st}},
         {},
         {}},
        {"SendATTtrackingEvent",
         [](A& a) { a.SendATTtrackingEvent("authorized"); },
         {},
         {{"att_status", {"status"}}, {"att_status", {"status"}}},
         {{"att_status.status", "authorized"}}},
        {"SendFirstSeenEvent with a status",
         [](A& a) { a.SendFirstSeenEvent(false, "denied"); },
         {},
         {{"first_seen_att", {"value", "status"}}, {"first_seen_att", {"value", "status"}}},
         {{"first_seen_att.value", "false"}, {"first_seen_att.status", "denied"}}},
        {"SendFirstSeenEvent without a status",
         [](A& a) { a.SendFirstSeenEvent(true, ""); },
         {},
         {{"first_seen_att", {"value"}}, {"first_seen_att", {"value"}}},
         {{"first_seen_att.value", "true"}}},
        {"CountSave", [](A&) { A::CountSave(); }, {}, {}, {}},
    };
    // The ad click event reports this name as its "source", so it has to be set before the cases
    // run.
    GameConfigs::gameName = "Dravik Classics";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeManagers();
        // Set after the managers are made and before the operation runs; the pause event must
        // report exactly this id as ses_id.
        engine::Prefs::SetString("SessionID", "ses7_1");
        // The half second shows that the boot time is cut to whole seconds: 12.5 is reported as
        // "12".
        Run(12.5);
        c.run(*analytics);
        c.run(*analytics);
        ExpectSame(Batch(), c.batch, "batch");
        ExpectSame(Attribution(), c.attribution, "attribution");
        for (const auto& [path, value] : c.values) {
            // Splits at the first dot: "pause_start.ses_id" gives the event "pause_start" and the
            // parameter "ses_id". It relies on event names having no dot.
            const auto dot = path.find('.');
            EXPECT_EQ(Value(path.substr(0, dot), path.substr(dot + 1)), value) << path;
        }
        RestartApp(0);
    }
    // CountSave is the last case and ran twice. The count is read after that case's restart, so it
    // also shows that the number is kept in the preferences and not in the manager.
    EXPECT_EQ(engine::Prefs::GetInt("SessionSave"), 2);
}

// The second open replaces the first. Opens at 0 s and 10 s and a close at 69.9 s give 59.9 s,
// reported as "59"; measured from the first open it would be "69".
TEST_F(AnalyticsEventsTest, APauseIsMeasuredInWholeSecondsFromTheLatestOpen) {
    MakeManagers();
    analytics->PauseMenuOpen();
    Run(10);
    analytics->PauseMenuOpen();
    Run(59.9);
    analytics->PauseMenuClose();
    EXPECT_EQ(Value("pause_duration", "num_sec"), "59");
    // The count after the first close is the baseline: a close with no open before it must add
    // nothing.
    const size_t sent = analytics->_listPendingEvents.size();
    analytics->PauseMenuClose();  // the open time is forgotten
    EXPECT_EQ(analytics->_listPendingEvents.size(), sent);
}

// The first press at 7.8 s gives "7". The second comes at 37.8 s, so a repeated or overwritten
// report would show as a second event or as "37".
TEST_F(AnalyticsEventsTest, TheBootIsReportedOnceWithTheSecondsOfTheFirstPress) {
    MakeManagers();
    Run(7.8);
    analytics->EmulationBoot();  // the start button
    Run(30);
    analytics->EmulationBoot();  // then the settings button
    EXPECT_EQ(analytics->_listPendingEvents.size(), 1u);
    EXPECT_EQ(Value("emu_boot", "sec_since_startup"), "7");
}

TEST_F(AnalyticsEventsTest, ABadAttributionKeyTurnsAttributionOffWithOneLineAndTheAppRunsOn) {
    // The bad shapes beside the empty key are 21 characters, 23 characters, and 22 characters with
    // a hyphen among them.
    const char* keys[] = {"", "Ab3dEf5gHi7jKl9mNo1pQ", "Ab3dEf5gHi7jKl9mNo1pQrs",
                          "Ab3dEf5gHi7jKl9mNo1p-r"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        WriteSettings({{"attributionDevKey", key}});
        engine::Prefs::DeleteKey("AppOpen");  // a first start: nothing of its own queued
        // Capturing begins before the start, because the line about the key is expected while the
        // services start.
        vh::test::LogCapture log;
        StartWithConsent();
        analytics->SendRewindEvent("accepted");
        // These five events go to the batch only, and the rewind above to attribution only. That
        // lets the counts below tell the two pipelines apart.
        for (int i = 0; i < 5; ++i) analytics->LeaderboardOpen();
        Frame(3);
        int lines = 0;
        for (const auto& l : log.lines()) {
            if (l.find("attributionDevKey") != std::string::npos) ++lines;
            // find() with an empty string matches at position 0 of any line, so the check would
            // fail for the empty key whatever was logged.
            if (*key) {
                EXPECT_EQ(l.find(key), std::string::npos) << "the key itself is never logged";
            }
        }
        // Exactly one: the refusal must be reported, but neither the later event nor the frames
        // may repeat it.
        EXPECT_EQ(lines, 1);
        EXPECT_FALSE(AttributionSdk::started());
        EXPECT_TRUE(Collected("attribution").empty());
        EXPECT_EQ(CollectedNames("analytics").size(), 5u) << "analytics goes on";
        // Clears the collector and its folder, so that the count of 5 starts from nothing for the
        // next key.
        platform::sdk::Collector::Reset();
        engine::Files::DeleteDirectory(engine::Files::Data(platform::sdk::Collector::kFolder));
        RestartApp(0);
    }
}

TEST_F(AnalyticsEventsTest, TheKeyIsNeitherLoggedNorSent) {
    vh::test::LogCapture log;
    StartWithConsent();
    analytics->SendRewindEvent("accepted");
    Frame(3);
    // The service has to be running with the key; otherwise the searches below would pass without
    // the key having been used at all.
    EXPECT_TRUE(AttributionSdk::started());
    for (const auto& l : log.lines()) EXPECT_EQ(l.find(kKey), std::string::npos) << l;
    const auto records = Collected();
    // An empty list would make the loop below pass without checking anything.
    EXPECT_FALSE(records.empty());
    // Searches the whole serialised record, so the key would be found in a name, a parameter or
    // any other field.
    for (const auto& r : records) EXPECT_EQ(r.ToJson().find(kKey), std::string::npos);
    // The response handlers and conversion callbacks only log, on the service's own log.
    EXPECT_FALSE(AttributionSdk::sdkLog().empty());
    EXPECT_NE(AttributionSdk::sdkLog()[0].find("onConversionDataSuccess"), std::string::npos);
}

}  // namespace
