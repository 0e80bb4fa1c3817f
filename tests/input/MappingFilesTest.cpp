/*
 * Checks the two kinds of controller data kept as JSON: the table that maps console buttons to
 * controller button names, and the per-device records with their presets. A test puts text into a
 * file or a resource override, loads it through ActiveController or ControllerConfig, and compares
 * the resulting table, record or saved text. The mapping table and the button names are static
 * state in ActiveController, so each load or preset lookup replaces what the previous one left
 * there. Saved files take precedence over packaged resources unless they cannot be used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "framework/GameConfigs.h"
#include "input/ActiveController.h"
#include "input/ControllerConfig.h"
#include "tests/input/InputFixture.h"

using namespace engine;
using nlohmann::ordered_json;
using Names = std::vector<std::string>;

namespace {

class MappingFilesTest : public input_test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        GameObject::Create("Account")->AddComponent<input_test::RecordsOwner>();
        config = ControllerConfig::Instance();
        // A fatal failure in SetUp keeps the test body from running, so the tests use config
        // without checking it again.
        ASSERT_NE(config, nullptr);
    }
    // The directory has to exist before the write. A failed assertion here leaves just this
    // helper, not the calling test, although the test is still marked as failed.
    static void WriteCustom(const std::string& text) {
        Files::CreateDirectory(GameConfigs::SETTING_PATH());
        ASSERT_TRUE(Files::WriteAtomic(ActiveController::savedMappingFile(), text));
    }
    // Lists the codes in table order, so comparing the result checks the order and any repeated
    // entry as well as the contents.
    static Names Codes() {
        Names codes;
        for (auto& e : ActiveController::mappingData) codes.push_back(e.first);
        return codes;
    }
    ControllerConfig* config = nullptr;
};

TEST_F(MappingFilesTest, PackagedTableUntilACustomOneIsSaved) {
    // With false a saved custom table is preferred and the packaged one is the fallback; with true
    // the packaged one is loaded even though a custom file exists, as the end of this test shows.
    ActiveController::LoadMappingData(false);
    const Names packaged = {"BTN_A", "BTN_B", "BTN_C", "BTN_START",
                            "BTN_X", "BTN_Y", "BTN_Z", "BTN_REWIND"};
    ASSERT_EQ(Codes(), packaged);
    EXPECT_EQ(*ActiveController::FindMapping("BTN_C"), (Names{"A", "NONE"}));

    *ActiveController::FindMapping("BTN_A") = {"A", "NONE"};
    *ActiveController::FindMapping("BTN_C") = {"X", "B"};
    // FindMapping points into the live table, so the two assignments above changed what is written
    // here. No separate update call is needed before saving.
    ASSERT_TRUE(ActiveController::SaveMappingData());
    auto text = Files::ReadText(ActiveController::savedMappingFile());
    ASSERT_TRUE(text);
    // The first two members take 17 characters each with their commas; with the opening brace and
    // the start of the third name that makes 38.
    EXPECT_EQ(text->substr(0, 38), R"({"BTN_A":"A,NONE","BTN_B":"B,NONE","BT)")
        << "compact, in table order";

    ActiveController::LoadMappingData(false);
    EXPECT_EQ(Codes(), packaged);
    EXPECT_EQ(*ActiveController::FindMapping("BTN_A"), (Names{"A", "NONE"}));
    EXPECT_EQ(*ActiveController::FindMapping("BTN_C"), (Names{"X", "B"}));

    ActiveController::LoadMappingData(true);
    EXPECT_EQ(*ActiveController::FindMapping("BTN_A"), (Names{"X", "NONE"}));
}

TEST_F(MappingFilesTest, UnreadableOrRepeatedMappingNeverFails) {
    // codes is the whole table expected after loading, in order. btnA is compared just when the
    // table has a BTN_A entry, so the last case can leave it empty.
    struct Case {
        const char* what;
        const char* text;
        Names codes;
        Names btnA;
    };
    const Names packaged = {"BTN_A", "BTN_B", "BTN_C", "BTN_START",
                            "BTN_X", "BTN_Y", "BTN_Z", "BTN_REWIND"};
    // Of a repeated member the first value stays, at its first position. Text that is no JSON
    // object is rejected as a whole and the packaged table is used. Inside a valid object a nested
    // value loses its own entry, while the number 7 is kept as the text "7".
    const std::vector<Case> cases = {
        {"repeated member",
         R"({"BTN_A":"B,NONE","BTN_C":"A,NONE","BTN_A":"X,NONE"})",
         {"BTN_A", "BTN_C"},
         {"B", "NONE"}},
        {"malformed", R"({"BTN_A":"B,NONE",)", packaged, {"X", "NONE"}},
        {"not an object", R"(["BTN_A"])", packaged, {"X", "NONE"}},
        {"empty file", "", packaged, {"X", "NONE"}},
        {"nested and odd values",
         R"({"BTN_A":{"x":1},"BTN_B":7,"BTN_C":"A,B,C"})",
         {"BTN_B", "BTN_C"},
         {}},
    };
    for (auto& c : cases) {
        WriteCustom(c.text);
        ActiveController::LoadMappingData(false);
        EXPECT_EQ(Codes(), c.codes) << c.what;
        if (auto* a = ActiveController::FindMapping("BTN_A")) {
            EXPECT_EQ(*a, c.btnA) << c.what;
        }
    }
    // The table still holds the last case, the one with odd values.
    EXPECT_EQ(*ActiveController::FindMapping("BTN_B"), Names{"7"});
    EXPECT_EQ(*ActiveController::FindMapping("BTN_C"), (Names{"A", "B", "C"}));
    // Saving writes at most two names for a button: "A,B,C" was loaded as three names and goes out
    // as "A,B". A single name is written without padding.
    ASSERT_TRUE(ActiveController::SaveMappingData());
    EXPECT_EQ(*Files::ReadText(ActiveController::savedMappingFile()),
              R"({"BTN_B":"7","BTN_C":"A,B"})");

    // A broken packaged table leaves an empty one.
    Files::Delete(ActiveController::savedMappingFile());
    // The custom file was deleted first, because it would be loaded instead and the broken
    // packaged text would not be reached.
    Resources::Override(ActiveController::kDefaultMappingResource, "{");
    ActiveController::LoadMappingData(false);
    EXPECT_TRUE(ActiveController::mappingData.empty());
}

TEST_F(MappingFilesTest, PresetsMatchTrimmedModelNamesExactly) {
    Resources::Override(ControllerConfig::kPackagedPresets, R"({"Android": {
        "ps":   {"_model": "Pad One |  Pad Two  ", "A": "1,Cross", "B": "2,Circle", "X": "4,Square",
                 "L2": "64,Left Trigger", "InvertY": "TRUE"},
        "dup":  {"_model": "Twin", "A": "1,South", "B": "1,East", "X": "x,West", "Y": 8},
        "last": {"_model": "Pad Two", "Y": "8,Triangle"}
    }})");
    // The second listed name, spaces around it; the last matching preset wins.
    auto rec = config->GetControllerDefaultSetting("Pad Two");
    // Both "ps" and "last" match this name. The number values accumulate, A and L2 coming from the
    // first and Y from the second, but the inversion flag and the button names are taken afresh
    // from the last match.
    EXPECT_EQ(rec->Name, "Pad Two");
    EXPECT_EQ(rec->A, 1);
    EXPECT_EQ(rec->L2, 64);
    EXPECT_FALSE(rec->IsReverseY) << "InvertY falls back to false in a preset that lacks it";
    EXPECT_EQ(ActiveController::GetButtonNameFromID(8), "Triangle");
    EXPECT_EQ(ActiveController::GetButtonNameFromID(1), "not found (1)")
        << "names of the last match only";

    rec = config->GetControllerDefaultSetting("Pad One");
    EXPECT_TRUE(rec->IsReverseY);
    EXPECT_EQ(ActiveController::GetButtonNameFromID(64), "Left Trigger");
    // Looking up a name ignores letter case, unlike the model name, and gives the number back as
    // text.
    EXPECT_EQ(ActiveController::GetButtonIDFromName("circle"), "2");

    // Two buttons with one value: the second name is skipped; a bad value sets nothing.
    rec = config->GetControllerDefaultSetting("Twin");
    EXPECT_EQ(ActiveController::GetButtonNameFromID(1), "South");
    // Skipping the second name does not undo the value: B is still 1, the same as A. The
    // unreadable X stays 0, not the standard 4, so a matched preset does not start from the
    // standard values.
    EXPECT_EQ(rec->B, 1);
    EXPECT_EQ(rec->X, 0);
    EXPECT_EQ(rec->Y, 8);
    EXPECT_EQ(ActiveController::GetButtonNameFromID(8), "not found (8)")
        << "a plain value names nothing";

    // Letter case counts: no preset, the standard values and names.
    rec = config->GetControllerDefaultSetting("pad one");
    EXPECT_EQ(
        (std::vector<int>{rec->A, rec->B, rec->X, rec->Y, rec->L1, rec->L2, rec->R1, rec->R2}),
        (std::vector<int>{1, 2, 4, 8, 16, 64, 32, 128}));
    EXPECT_EQ(ActiveController::GetButtonNameFromID(64), "L2");
    EXPECT_EQ(ActiveController::GetButtonNameFromID(256), "not found (256)");
    EXPECT_EQ(ActiveController::GetButtonIDFromName("Nope"), "not found (Nope)");
}

TEST_F(MappingFilesTest, DeviceRecordsAccumulateAndKeepTheLastNames) {
    auto first = config->CurrentController();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name, "non-device");
    // The first SetController for a name looks up its preset and so fills the button names; a name
    // without a preset gets the standard ones. A name already on record just becomes current
    // again.
    config->SetController("Wireless Controller");  // a packaged preset
    EXPECT_EQ(ActiveController::GetButtonNameFromID(1), "Cross");
    config->SetController("Unknown Pad");
    EXPECT_EQ(ActiveController::GetButtonNameFromID(1), "A");
    config->SetController("Wireless Controller");  // known already: names stay Q's
    EXPECT_EQ(ActiveController::GetButtonNameFromID(1), "A");
    EXPECT_EQ(config->CurrentController()->Name, "Wireless Controller");
    // Four calls gave three records, since the second "Wireless Controller" reused the first one.
    ASSERT_EQ(config->controllers().size(), 3u);
    EXPECT_EQ(config->controllers()[0]->Name, "non-device");
    EXPECT_EQ(config->GetController("wireless controller"), nullptr);
}

TEST_F(MappingFilesTest, DownloadedPresetsWinUnlessUnreadable) {
    Files::CreateDirectory(GameConfigs::SETTING_PATH());
    Files::WriteAtomic(ControllerConfig::DownloadedPresetsPath(),
                       R"({"Android": {"new": {"_model": "Fresh Pad", "A": "1,Bottom"}}})");
    config->SetController("Fresh Pad");
    EXPECT_EQ(ActiveController::GetButtonNameFromID(1), "Bottom");

    // Read once per run: a later download waits for the next run.
    Files::WriteAtomic(ControllerConfig::DownloadedPresetsPath(),
                       R"({"Android": {"new": {"_model": "Later Pad", "A": "1,Later"}}})");
    config->SetController("Later Pad");
    EXPECT_EQ(ActiveController::GetButtonNameFromID(1), "A");

    // The object is built before the file is written, so this relies on the presets being read at
    // first use. A new object is needed in each round because config has already read its presets
    // and would not look at the file again.
    for (const char* bad : {"{not json", R"({"iOS": {}})", R"({"Android": []})", ""}) {
        ControllerConfig fresh;
        Files::WriteAtomic(ControllerConfig::DownloadedPresetsPath(), bad);
        fresh.SetController("Wireless Controller");
        EXPECT_EQ(ActiveController::GetButtonNameFromID(1), "Cross")
            << "packaged presets for: " << bad;
    }
}

TEST_F(MappingFilesTest, ControllerFileRoundTrips) {
    config->CurrentController();  // the "non-device" record comes first
    config->SetController("Wireless Controller");
    config->SetController("Pad");
    auto pad = config->GetController("Pad");
    // The record is shared with config, so these edits appear in what SaveJSON writes. R2 gets the
    // same number as L2 on purpose: two buttons may carry one value.
    pad->A = 2, pad->B = 1, pad->R2 = 64, pad->IsReverseY = true;
    const std::string text = config->SaveJSON().dump();
    ASSERT_TRUE(Files::WriteAtomic(ControllerConfig::FILE_PATH(), text));
    // The text is searched for one record because it also holds the other records and the current
    // name. Member order counts in this comparison, so a reordered record fails it.
    EXPECT_NE(
        text.find(
            R"({"Name":"Pad","A":2,"B":1,"X":4,"Y":8,"L1":16,"L2":64,"R1":32,"R2":64,"InvertY":true})"),
        std::string::npos)
        << text;

    ControllerConfig loaded;
    auto read = Files::ReadText(ControllerConfig::FILE_PATH());
    ASSERT_TRUE(read);
    // The last argument turns exceptions off: unreadable text would give a discarded value instead
    // of throwing.
    loaded.LoadJSON(ordered_json::parse(*read, nullptr, false));
    EXPECT_EQ(loaded.currentControllerName(), "Pad");
    ASSERT_EQ(loaded.controllers().size(), 2u) << "the leading non-device record is dropped";
    EXPECT_EQ(loaded.controllers()[0]->Name, "Wireless Controller");
    auto back = loaded.GetController("Pad");
    ASSERT_TRUE(back);
    EXPECT_EQ((std::vector<int>{back->A, back->B, back->X, back->R2}),
              (std::vector<int>{2, 1, 4, 64}));
    EXPECT_TRUE(back->IsReverseY);
    // Comparing the dumps covers the fields not checked one by one above.
    EXPECT_EQ(back->SaveJSON().dump(), pad->SaveJSON().dump());
}

TEST_F(MappingFilesTest, LoadingRecordsDropsTheLastNoDeviceOnlyAmongSeveral) {
    struct Case {
        const char* list;
        Names kept;
    };
    // With several records the last "non-device" entry is dropped, wherever it stands: in the
    // fourth list the trailing one goes and the leading one stays. A list of one keeps it. Entries
    // that are not objects are skipped.
    const std::vector<Case> cases = {
        {R"([{"Name":"P"},{"Name":"Q"}])", {"P", "Q"}},
        {R"([{"Name":"non-device"},{"Name":"P"}])", {"P"}},
        {R"([{"Name":"non-device"}])", {"non-device"}},
        {R"([{"Name":"non-device"},{"Name":"P"},{"Name":"non-device"}])", {"non-device", "P"}},
        {R"([{"Name":"P"}, 5, "x"])", {"P"}},
    };
    for (auto& c : cases) {
        ControllerConfig cfg;
        cfg.LoadJSON(ordered_json::parse(std::string(R"({"ListController":)") + c.list + "}"));
        Names names;
        for (auto& r : cfg.controllers()) names.push_back(r->Name);
        EXPECT_EQ(names, c.kept) << c.list;
    }
    // Anything but a list of records leaves the records alone.
    ControllerConfig cfg;
    cfg.SetController("Kept");
    // A root that is plain text, a list given as an object and a current name given as a number
    // are each ignored; the record and the current name stay as they were.
    for (const char* data :
         {R"("text")", R"({"ListController": {"Name": "X"}})", R"({"CurrentControllerName": 3})"}) {
        cfg.LoadJSON(ordered_json::parse(data));
        ASSERT_EQ(cfg.controllers().size(), 1u) << data;
        EXPECT_EQ(cfg.currentControllerName(), "Kept") << data;
    }
}

}  // namespace
