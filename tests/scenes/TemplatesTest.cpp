// Every dialog template, opened the way the app opens it, in each of the seven languages: no
// visible button or label is left without a text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "emulation/play/DialogSaveLoad.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "input/ActiveController.h"
#include "input/ControlNavigationHandler.h"
#include "multiplayer/DialogWaitingMult.h"
#include "scenes/ControlsTemplates.h"
#include "scenes/DialogTemplates.h"
#include "scenes/GraphicsSettingsTemplate.h"
#include "scenes/MultiplayerTemplates.h"
#include "scenes/PauseMenuTemplate.h"
#include "scenes/PlaySceneTemplates.h"
#include "scenes/SaveLoadTemplates.h"
#include "scenes/SettingsTemplates.h"
#include "tests/emulation/flows/FlowsFixture.h"

using namespace flowstest;
using engine::GameObject;

namespace {

// Visible: active, and drawn with some opacity.
bool Shown(const GameObject& obj) {
    // Takes the parents into account, so a child of a switched-off panel does not count.
    if (!obj.activeInHierarchy()) return false;
    // Either alpha can hide a graphic, the colour's own or the renderer's, and 0.01 or less counts
    // as hidden. An object without an enabled graphic is shown as soon as it is active.
    if (auto* g = obj.GetComponent<engine::Graphic>(); g && g->enabled())
        return g->color.a > 0.01f && g->canvasRenderer().GetAlpha() > 0.01f;
    return true;
}

bool Blank(const std::string& text) {
    // The search also finds nothing in an empty text, so "" and a lone line break are both blank.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Climbs from the object to the root and puts names in front on the way. For an object Save under
// Buttons under the root Menu the result is Menu/Buttons/Save; for the root itself it is just
// Menu.
std::string PathOf(const GameObject* obj, const GameObject* root) {
    std::string path;
    for (; obj && obj != root; obj = obj->parent()) path = "/" + obj->name() + path;
    return root->name() + path;
}

// Labels shown with no text, and buttons shown with neither a text nor a picture.
std::vector<std::string> EmptyTexts(GameObject& root) {
    // Each entry names the kind and the path, so an empty list means nothing is missing and a
    // failed comparison prints where to look.
    std::vector<std::string> bad;
    // An empty entry field's own text is empty while its placeholder shows.
    auto emptyEntry = [](const engine::Text* t) {
        auto* field = t->gameObject()->parent()
                          ? t->gameObject()->parent()->GetComponent<engine::InputField>()
                          : nullptr;
        // Exempts just the field's own text component, so a placeholder left blank is still
        // reported.
        return field && field->textComponent.get() == t && field->text().empty();
    };
    for (auto* t : root.GetComponentsInChildren<engine::Text>(false))
        if (Shown(*t->gameObject()) && Blank(t->text) && !emptyEntry(t))
            bad.push_back("label " + PathOf(t->gameObject(), &root));
    for (auto* b : root.GetComponentsInChildren<engine::Button>(false)) {
        GameObject* obj = b->gameObject();
        if (!Shown(*obj)) continue;
        // One visible text that is not blank, or one visible image with a sprite, is enough for
        // the whole button.
        bool said = false;
        for (auto* t : obj->GetComponentsInChildren<engine::Text>(false))
            said = said || (Shown(*t->gameObject()) && !Blank(t->text));
        // An image component alone is not enough: without a sprite there is no picture to tell the
        // button by.
        for (auto* i : obj->GetComponentsInChildren<engine::Image>(false))
            said = said || (Shown(*i->gameObject()) && i->sprite);
        if (!said) bad.push_back("button " + PathOf(obj, &root));
    }
    return bad;
}

// Loads the controller mapping data on top of the flows fixture, whose gm(), screen() and player
// the openers below go through.
class TemplatesTest : public FlowsTest {
protected:
    void SetUp() override {
        FlowsTest::SetUp();
        ActiveController::LoadMappingData(false);  // as the app does when it opens
    }
};

}  // namespace

// Runs a table of openers once per language. A round opens a dialog, lets it settle, collects its
// empty texts and closes it; in English it also checks key navigation. Adding a dialog to the test
// means adding an opener that returns it, or null when it could not be opened.
TEST_F(TemplatesTest, EveryDialogShowsATextOnEachButtonAndLabelInAllLanguages) {
    using scenes::ControlsTemplates;
    using scenes::DialogTemplates;
    using scenes::PlaySceneTemplates;
    using scenes::SaveLoadTemplates;
    // Called inside the openers, so a text is looked up after the round's language is loaded.
    // Looked up while the table is built, the texts would stay in the language loaded at that
    // time.
    const auto L = [](const char* key) { return MyLocalizationManager::LoadKey(key); };
    struct Case {
        const char* name;
        std::function<BaseGameDialog*()> open;
    };
    std::vector<Case> cases = {
        {"yes/no",
         [&] {
             return gm()->CreateYesNoDialog("", L("_DIALOG_TITLE_SAVE_CONFIRMATION"),
                                            L("_DIALOG_CONTENT_SAVE_CONFIRMATION"),
                                            L("_DIALOG_BUTTON_SAVE"), L("_DIALOG_BUTTON_CANCEL"),
                                            nullptr, nullptr, true, true, nullptr);
         }},
        {"no internet, two buttons",
         [&] { return gm()->CreateNoInternetDialog("", nullptr, nullptr, true); }},
        {"no internet", [&] { return gm()->CreateNoInternetDialog(nullptr); }},
        {"no internet, sign-in required",
         [&] { return gm()->CreateNoInternetSignInRequiredDialog(nullptr, nullptr, "", true); }},
        {"loading", [&] { return gm()->CreateLoadingDialog("", L("_DIALOG_SAVING"), nullptr); }},
        {"confirmation",
         [&] {
             return gm()->CreateConfirmationDialog(
                 "", L("_SAVE_COMPLETE"), L("_DIALOG_CONTENT_SIGNED_IN_SUCCESS"), nullptr, 1);
         }},
        {"confirmation without a header",
         [&] {
             return gm()->CreateConfirmationDialog("", L("_DIALOG_CREATEJOIN_CONTENT_NO_INTERNET"),
                                                   false, nullptr);
         }},
        {"confirmation with a close button",
         [&] {
             return gm()->CreateConfirmationDialogWithCloseButton(
                 "", L("_DIALOG_TITLE_SIGN_IN_ERROR"), L("_DIALOG_CONTENT_SAVE_SYNCING_ERROR"),
                 nullptr, nullptr);
         }},
        {"rate us", [&] { return gm()->CreateRateUsDialog(nullptr, nullptr, nullptr); }},
        {"slot dialog, save", [&] { return Open(SaveLoadTemplates::SlotDialog(), "save"); }},
        {"slot dialog, load", [&] { return Open(SaveLoadTemplates::SlotDialog(), "load"); }},
        {"slot dialog, upload",
         [&] { return Open(SaveLoadTemplates::SlotDialog(), "uploadLocalSave"); }},
        {"start dialog", [&] { return Open(SaveLoadTemplates::StartDialog(), ""); }},
        {"two-player type selection",
         [&] { return Open(scenes::MultiplayerTemplates::TypeSelection(), ""); }},
        {"two-player menu, local",
         [&] { return Open(scenes::MultiplayerTemplates::Menu(), "LOCAL"); }},
        {"two-player menu, online",
         [&] { return Open(scenes::MultiplayerTemplates::Menu(), "ONLINE"); }},
        {"create and join, local host",
         [&] { return Open(scenes::MultiplayerTemplates::CreateJoin(), "LocalHost:2130706433"); }},
        {"create and join, online host",
         [&] { return Open(scenes::MultiplayerTemplates::CreateJoin(), "OnlineHost:R10001"); }},
        {"create and join, local guest",
         [&] { return Open(scenes::MultiplayerTemplates::CreateJoin(), "LocalJoin"); }},
        {"quick-join room",
         [&] { return Open(scenes::MultiplayerTemplates::QuickJoinRoom(), "OnlineHost:R10001"); }},
        {"two-player how-to", [&] { return Open(scenes::MultiplayerTemplates::HowTo(), ""); }},
        {"graphics settings", [&] { return Open(scenes::GraphicsSettingsTemplate(), ""); }},
        {"pause menu", [&] { return Open(scenes::PauseMenuTemplate(), ""); }},
        {"settings", [&] { return Open(scenes::SettingsTemplates::Settings(), ""); }},
        {"information", [&] { return Open(scenes::SettingsTemplates::Information(), ""); }},
        {"credits", [&] { return Open(scenes::SettingsTemplates::Credits(), ""); }},
        {"submenu", [&] { return Open(scenes::SettingsTemplates::Submenu(), ""); }},
        {"sign-in", [&] { return Open(scenes::SettingsTemplates::Login(), ""); }},
        {"message form", [&] { return Open(scenes::SettingsTemplates::SendMessage(), ""); }},
        {"settings, from the pause menu",
         [&]() -> BaseGameDialog* {
             // Takes the player's path: open the pause menu, give it time to come up, press its
             // button and return what is then on top.
             BaseGameDialog* pause = Open(scenes::PauseMenuTemplate(), "");
             Advance(0.6);
             // A failed press returns null, which the loop reports as not opened, instead of
             // examining the pause menu by mistake.
             if (!pause || !player.Press(pause, "Buttons/ButtonSettings")) return nullptr;
             return screen()->GetCurrentDialog();
         }},
        {"waiting for the other player",
         [&] {
             return Open(PlaySceneTemplates::WaitingDialog(),
                         DialogWaitingMult::WaitingData("R10001", false, true, 0));
         }},
        {"the other player paused",
         [&] {
             return Open(PlaySceneTemplates::WaitingDialog(),
                         DialogWaitingMult::PauseData(true, 0));
         }},
        {"the other player is gone",
         [&] {
             // The play mode is set before the dialog opens. This test does not set it back, so
             // the cases after it, and the later languages, run in that mode.
             gm()->SetModePlay(PlayingMode::Multiplayer_Local);
             return Open(PlaySceneTemplates::WaitingDialog(), DialogWaitingMult::InterruptData());
         }},
        {"the other player runs another ROM",
         [&] {
             return Open(PlaySceneTemplates::WaitingDialog(), DialogWaitingMult::WrongRomData());
         }},
        {"controller mapping", [&] { return Open(ControlsTemplates::ControllerMapping(), ""); }},
        {"button recognition, from the mapping",
         [&]() -> BaseGameDialog* {
             // The recognition dialog is reached through a row of the mapping, so the mapping is
             // opened and given 0.6 s first.
             BaseGameDialog* mapping = Open(ControlsTemplates::ControllerMapping(), "");
             Advance(0.6);
             if (!mapping || !player.Press(mapping, "Row_BTN_A/Primary")) return nullptr;
             return screen()->GetCurrentDialog();
         }},
        {"button selection",
         [&] { return Open(ControlsTemplates::ControllerButtonSelection(), ""); }},
        {"controls, handheld", [&] { return Open(ControlsTemplates::ControlsHandheld(), ""); }},
        {"controls", [&] { return Open(ControlsTemplates::Controls(), ""); }},
        {"customize instruction",
         [&] { return Open(ControlsTemplates::CustomizeControlInstruction(), ""); }},
    };
    const ELanguage languages[] = {ELanguage::English, ELanguage::French,  ELanguage::Italian,
                                   ELanguage::German,  ELanguage::Spanish, ELanguage::Br_Portuguese,
                                   ELanguage::Russian};
    for (ELanguage language : languages) {
        MyLocalizationManager::LoadLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(ELanguageName(language) + ": " + c.name);
            // Held by a Ref rather than a plain pointer because it is tested again after the
            // frames below, where a dialog that closed itself must read as null.
            engine::Ref<BaseGameDialog> dialog(c.open());
            // A fatal check ends the whole test, so the remaining cases and languages do not run
            // after it.
            ASSERT_TRUE(dialog) << "did not open";
            Step(3);
            Advance(0.6);  // opened, scaled up and given its texts
            ASSERT_TRUE(dialog) << "closed by itself";
            // Comparing with an empty list, rather than testing empty(), prints the paths on
            // failure.
            EXPECT_EQ(EmptyTexts(*dialog->gameObject()), std::vector<std::string>{});
            if (language == ELanguage::English) {
                // Keys reach it: the navigation table knows it, and its default button (when
                // it has one) is selected.
                auto* nav = ControlNavigationHandler::Instance();
                // Three outcomes: no value means the dialog is missing from the table, a negative
                // index that it has no default button, and zero or more that something should be
                // selected.
                auto index = nav->DefaultIndexOf(
                    ControlNavigationHandler::StateNameOf(dialog->gameObject()));
                EXPECT_TRUE(index.has_value())
                    << ControlNavigationHandler::StateNameOf(dialog->gameObject())
                    << " is not in the navigation table";
                // A dialog without buttons has nothing to select, so its index is not held against
                // it.
                const bool hasButton =
                    !dialog->gameObject()->GetComponentsInChildren<engine::Button>(false).empty();
                GameObject* selected = engine::EventSystem::current()->currentSelectedGameObject();
                bool inside = false;
                // The selected object may lie deep in the dialog, so its parents are climbed until
                // the dialog is met. With nothing selected the loop does not run and inside stays
                // false.
                for (GameObject* o = selected; o && !inside; o = o->parent())
                    inside = o == dialog->gameObject();
                // The test for a value comes first because the expectation above is non-fatal, and
                // an absent index must not be read.
                if (index && *index >= 0 && hasButton) {
                    EXPECT_TRUE(inside) << "nothing selected";
                }
            }
            // Clears the whole screen, since an opener that goes through another dialog may leave
            // that one open too.
            screen()->CloseAllDialog("");
            Advance(0.6);
        }
    }
    // The loaded language outlives this test, so English is put back for what runs next.
    MyLocalizationManager::LoadLanguage(ELanguage::English);
}
