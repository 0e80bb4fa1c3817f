// The labels' sources that the support manager and the ROM-version dialog provide.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/CorvaneLocalizationMng.h"
#include "framework/LanguageButton.h"
#include "framework/MyLocalization.h"
#include "framework/MyLocalizationManager.h"
#include "frontend/DialogSelectGameVersion.h"
#include "services/ZendeskManager.h"
#include "tests/support/WorldFixture.h"

using engine::SystemLanguage;

namespace {

// Sets up the three label sources with values padded by spaces, so that trimming shows, and
// queries them directly by key. The names cross over: LocalizeDic::corvane reads the main table,
// while the data given to CorvaneLocalizationMng is read through LocalizeDic::coregame.
class LabelTextTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        MyLocalizationManager::ResetForTesting();
        engine::Resources::Override("Configs/LOCALIZATION",
                                    "KEY,English,French\n_TITLE,  Pause menu  ,  Menu pause  \n");
        // The expected texts come from the French column, so a fallback to English would show.
        engine::Application::SetSystemLanguage(SystemLanguage::French);
        auto* managers = engine::GameObject::Create("Managers");
        auto* support = managers->AddComponent<ZendeskManager>();
        support->zendeskLocalizationHandler["support_title"] = " Aide ";
        auto* second = managers->AddComponent<CorvaneLocalizationMng>();
        second->localization->LoadData(
            "corvane",
            R"({"corvane":[{"ID":"consent_title","English":"Your data","French":" Vos données "}]})");
    }
    void TearDown() override {
        MyLocalizationManager::ResetForTesting();
        WorldTest::TearDown();
    }
};

TEST_F(LabelTextTest, PrefixSuffixCaseAndTheThreeSources) {
    using M = MyLocalizationManager;
    // The default form keeps the padding of the table; the upper and lower forms trim it.
    EXPECT_EQ(M::LabelText("_TITLE", LocalizeDic::corvane, TypeText::Default), "  Menu pause  ");
    EXPECT_EQ(M::LabelText("_TITLE", LocalizeDic::corvane, TypeText::Default, "<b>", "</b>"),
              "<b>  Menu pause  </b>");
    EXPECT_EQ(M::LabelText("_TITLE", LocalizeDic::corvane, TypeText::Upper), "MENU PAUSE");
    // Trimming comes after the prefix and suffix are joined on. The outer spaces of " x " and " y
    // " go, while one space from each and two from the table's text leave three on either side of
    // the words.
    EXPECT_EQ(M::LabelText("_TITLE", LocalizeDic::corvane, TypeText::Lower, " x ", " y "),
              "x   menu pause   y");
    // A key missing from the main table stands in for its own text and still takes the prefix and
    // suffix.
    EXPECT_EQ(M::LabelText("_MISSING", LocalizeDic::corvane, TypeText::Default, "[", "]"),
              "[_MISSING]");

    // The other sources take neither prefix nor suffix.
    EXPECT_EQ(M::LabelText("support_title", LocalizeDic::zendesk, TypeText::Upper, "[", "]"),
              "AIDE");
    // An unknown key comes back as itself from the support map, but as an empty text from the
    // second table below.
    EXPECT_EQ(M::LabelText("support_unknown", LocalizeDic::zendesk, TypeText::Default),
              "support_unknown");
    EXPECT_EQ(M::LabelText("consent_title", LocalizeDic::coregame, TypeText::Upper, "[", "]"),
              "VOS DONNÉES");
    EXPECT_EQ(M::LabelText("consent_unknown", LocalizeDic::coregame, TypeText::Default), "");
}

const char* kTable =
    "KEY,English,French,Italian,German,Spanish,Br_Portuguese,Russian\n"
    "_PLAY,  Play now ,Jouer,Gioca,Spielen,Jugar,Jogar,Играть\n"
    "_LANG,Français,Français,Francese,Französisch,Francés,Francês,Французский\n";

// Reads the sources through components on a label, and checks the language rows of the version
// dialog. Both tables are overridden before a component exists, since the second manager takes its
// data from the resource without a LoadData call in the test.
class LabelComponentsTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        MyLocalizationManager::ResetForTesting();
        engine::Resources::Override("Configs/LOCALIZATION", kTable);
        engine::Resources::Override(
            "Configs/CorvaneLocalization",
            R"({"corvane":[{"ID":"_CORE","English":"core text","French":"texte"}]})");
    }
    void TearDown() override {
        MyLocalizationManager::ResetForTesting();
        WorldTest::TearDown();
    }
    // A label built as a template would place it, localised when it wakes.
    template <class C, class F>
    engine::Text* Label(const std::string& text, F configure) {
        // The fields are set inside the prefab's builder because the label resolves its text when
        // it wakes, and later changes would miss that. The builder holds text and configure by
        // reference, so it has to run before this function returns.
        engine::Prefab p{"Label", [&](engine::GameObject& root) {
                             root.AddComponent<engine::Text>()->text = text;
                             configure(*root.AddComponent<C>());
                         }};
        return engine::Instantiate(p)->GetComponent<engine::Text>();
    }
};

TEST_F(LabelComponentsTest, MyLocalizationReadsTheSupportMapAndTheSecondTable) {
    // The manager and its map entry come first, because the label looks them up on waking.
    auto* support = engine::GameObject::Create("Support")->AddComponent<ZendeskManager>();
    support->zendeskLocalizationHandler["help_title"] = " Help centre ";
    engine::GameObject::Create("Core")->AddComponent<CorvaneLocalizationMng>();

    auto* fromSupport = Label<MyLocalization>("help_title", [](MyLocalization& m) {
        m.localizeType = LocalizeDic::zendesk;
        m.typeText = TypeText::Upper;
        m.mPrefix = "ignored";  // the prefix and suffix belong to the main table only
    });
    EXPECT_EQ(fromSupport->text, "HELP CENTRE");
    auto* fromCore = Label<MyLocalization>(
        "_CORE", [](MyLocalization& m) { m.localizeType = LocalizeDic::coregame; });
    EXPECT_EQ(fromCore->text, "core text");
}

TEST_F(LabelComponentsTest, LanguageRowsSelectTheirIndexInTheVersionDialog) {
    auto* dialog = engine::GameObject::Create("Versions")->AddComponent<DialogSelectGameVersion>();
    for (int i = 0; i < 3; ++i) {
        auto* row = engine::GameObject::Create("Row" + std::to_string(i), dialog->gameObject());
        auto* button = row->AddComponent<LanguageButton>();
        // The index has to match the row's place in buttonList, since the dialog takes it as the
        // current language.
        button->index = i;
        button->tick = engine::GameObject::Create("Tick", row);
        button->dialogGameVersion = dialog;
        dialog->buttonList.emplace_back(button);
    }
    // Pressing row 2 sets the dialog's index to 2 and leaves the tick on that row alone. Pressing
    // row 0 afterwards moves both, which shows that the earlier choice is cleared.
    dialog->buttonList[2]->OnButtonPressed();
    EXPECT_EQ(dialog->currentLanguageIndex, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog->buttonList[i]->tick->activeSelf(), i == 2) << i;
    dialog->buttonList[0]->OnButtonPressed();
    EXPECT_EQ(dialog->currentLanguageIndex, 0);
    EXPECT_TRUE(dialog->buttonList[0]->tick->activeSelf());
    EXPECT_FALSE(dialog->buttonList[2]->tick->activeSelf());
}

}  // namespace
