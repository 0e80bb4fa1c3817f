/*
 * Builds the age gate scene and the dialogs for age entry, legal disclosure and consent. Each
 * AgeGateTemplates method pairs a name with a builder that lays out a panel, adds the dialog
 * component, fills its fields with the created texts, toggles or buttons, and routes clicks to its
 * methods. Small helpers keep titles, body texts, toggle rows and answer buttons alike across the
 * dialogs. The scene builder creates the managers first, then the screen, and hands the screen its
 * templates; the two GDPR dialogs are reached through the keypad dialog instead.
 */
#include "scenes/AgeGateTemplates.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "frontend/AgeGateScene.h"
#include "frontend/ConsentDialogs.h"
#include "frontend/DormantConsentDialogs.h"
#include "scenes/FrameworkManagers.h"
#include "scenes/MainMenu.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using namespace kit;

constexpr int kButtonFont = 26;
constexpr engine::Color kMuted{0.75f, 0.78f, 0.85f, 1};
constexpr engine::Color kInput{0.07f, 0.08f, 0.11f, 1};

// Creates the heading without any text. The caller stores the returned label in the dialog, which
// has to supply the words; dialogs with a fixed heading use UpperCaseLabel with a key instead.
engine::Text* Title(GameObject& root, float fromTop = 50) {
    return Label(*Child(root, "Title", {0, 1}, {1, 1}, {0, -fromTop}, {-60, 60}), 34,
                 TextAnchor::MiddleCenter);
}

// bottom and top are fractions of the panel's height, not units: 0.3 to 0.8 on a 520-high panel
// covers 156 to 416. They must leave room for the title above and the buttons below, whose places
// are given in units, so a new panel height calls for a fresh look at both.
engine::Text* Body(GameObject& root, float bottom, float top, int size = 24) {
    engine::Text* text = Label(*Child(root, "Content", {0, bottom}, {1, top}, {0, 0}, {-80, 0}),
                               size, TextAnchor::UpperLeft);
    text->lineSpacing = 1.1f;
    return text;
}

// A switch row: the box on the left, its label beside it.
engine::Toggle* ToggleRow(GameObject& root, const std::string& name, float y,
                          const std::string& key) {
    // y is measured from the panel's bottom edge. Rows are 64 high and the callers place them 80
    // apart, which leaves a gap of 16.
    GameObject* row = Child(root, name, {0.5f, 0}, {0.5f, 0}, {0, y}, {720, 64});
    row->AddComponent<engine::Image>()->color = kRow;
    auto* toggle = row->AddComponent<engine::Toggle>();
    GameObject* box = Child(*row, "Box", {0, 0.5f}, {0, 0.5f}, {44, 0}, {40, 40});
    box->AddComponent<engine::Image>()->color = kInput;
    // The check mark is the toggle's graphic, the part that stands for its on state; the box
    // around it stays.
    toggle->graphic = Picture(*box, "Check", {0.5f, 0.5f}, {0, 0}, {28, 28}, {0.3f, 0.8f, 0.4f, 1});
    // With centred pivots the box covers 24 to 64 of the row's 720 units, and the label, 600 wide
    // and shifted right by 50, covers 110 to 710, so they do not touch.
    LocalizedLabel(*Child(*row, "Label", {0, 0}, {1, 1}, {50, 0}, {-120, 0}), 24,
                   TextAnchor::MiddleLeft, key);
    return toggle;
}

// Lays out the digits as a phone-style grid under the input box and sends every press to the
// dialog, which owns the entered value; the keys themselves hold no state.
void BuildKeypad(GameObject& root) {
    Panel(root, {560, 640});
    auto* dialog = root.AddComponent<DialogAgeGate>();
    UpperCaseLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 32,
                   TextAnchor::MiddleCenter, "_AGE_GATE_TITLE");
    GameObject* field = Child(root, "InputBox", {0.5f, 1}, {0.5f, 1}, {0, -130}, {240, 80});
    field->AddComponent<engine::Image>()->color = kInput;
    dialog->ageInput =
        Label(*Child(*field, "AgeInput", {0, 0}, {1, 1}), 48, TextAnchor::MiddleCenter);
    const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 9; ++i) {
        // i % 3 picks the column and i / 3 the row: key "1" (i = 0) lands at -150, -230 and key
        // "6" (i = 5) at 150, -326. Steps of 150 and 96 leave gaps of 20 and 16 between keys of
        // 130 by 80.
        const float x = static_cast<float>((i % 3) - 1) * 150;
        const float y = -230 - static_cast<float>(i / 3) * 96;
        BuiltButton b = MakeButton(root, std::string("Key") + keys[i], {0.5f, 1}, {x, y}, {130, 80},
                                   keys[i], 34);
        // The digit is captured as the handler's own string, so each key keeps its value after the
        // loop has moved on.
        OnClick(b.button, dialog,
                [k = std::string(keys[i])](DialogAgeGate& d) { d.AddValueToInputField(k); });
    }
    // The bottom row continues the grid by hand: -518 is -230 - 3 * 96. A change of the row step
    // above has to be repeated here.
    BuiltButton clear =
        MakeButton(root, "ButtonClear", {0.5f, 1}, {-150, -518}, {130, 80}, "C", 34);
    clear.image->color = {0.75f, 0.3f, 0.3f, 1};
    BuiltButton zero = MakeButton(root, "Key0", {0.5f, 1}, {0, -518}, {130, 80}, "0", 34);
    BuiltButton ok = MakeButton(root, "ButtonOK", {0.5f, 1}, {150, -518}, {130, 80},
                                "_DIALOG_BUTTON_OK", kButtonFont);
    ok.image->color = {0.2f, 0.65f, 0.35f, 1};
    OnClick(zero.button, dialog, [](DialogAgeGate& d) { d.AddValueToInputField("0"); });
    OnClick(clear.button, dialog, [](DialogAgeGate& d) { d.ClearValueFromInputField(); });
    OnClick(ok.button, dialog, [](DialogAgeGate& d) { d.SubmitAge(); });
    // The dialog gets both the button and its image for OK and clear, so it can change their look
    // as well as their state.
    dialog->okButton = ok.button;
    dialog->okButtonImage = ok.image;
    dialog->deleteButton = clear.button;
    dialog->deleteButtonImage = clear.image;
    // Both GDPR templates are given to the keypad dialog, and the legal prompt carries the second
    // one again for its own link.
    dialog->dialogGDPRLegalPromptTemplate = AgeGateTemplates::GDPRLegalPrompt();
    dialog->dialogGDPRMoreInfoTemplate = AgeGateTemplates::GDPRMoreInfo();
}

void BuildDisclosure(GameObject& root) {
    Panel(root, {940, 620});
    auto* dialog = root.AddComponent<DialogInitialDisclosure>();
    UpperCaseLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-60, 60}), 34,
                   TextAnchor::MiddleCenter, "_LEGAL_DISCLOSURE_TITLE");
    // On the 620-high panel the text ends at about 223, just above the two link buttons, whose top
    // edge is at 170 + 32 = 202.
    dialog->content = Body(root, 0.36f, 0.84f);
    // OK first: the button controller navigation starts on.
    BuiltButton ok = MakeButton(root, "ButtonOK", {0.5f, 0}, {0, 70}, {320, 80},
                                "_DIALOG_BUTTON_OK", kButtonFont);
    ok.image->color = {0.2f, 0.65f, 0.35f, 1};
    BuiltButton terms = MakeButton(root, "ButtonTerms", {0.5f, 0}, {-220, 170}, {400, 64},
                                   "_LEGAL_BUTTON_TERMS", 22);
    BuiltButton privacy = MakeButton(root, "ButtonPrivacy", {0.5f, 0}, {220, 170}, {400, 64},
                                     "_LEGAL_BUTTON_PRIVACY", 22);
    terms.image->color = privacy.image->color = kRow;
    OnClick(terms.button, dialog,
            [](DialogInitialDisclosure& d) { d.OnButtonTermsOfUsePressed(); });
    OnClick(privacy.button, dialog,
            [](DialogInitialDisclosure& d) { d.OnButtonPrivacyPolicyPressed(); });
    OnClick(ok.button, dialog, [](DialogInitialDisclosure& d) { d.OnButtonOKPressed(); });
}

void BuildCustomizeData(GameObject& root) {
    Panel(root, {940, 660});
    auto* dialog = root.AddComponent<DialogCustomizeData>();
    // Title and body stay empty here and are filled through the dialog's fields, while the two
    // switches have fixed label keys.
    dialog->titleText = Title(root);
    dialog->content = Body(root, 0.5f, 0.86f, 22);
    engine::Toggle* ads = ToggleRow(root, "ToggleAds", 280, "LEGAL_AD_SETTING_INTERST_BASE_ADS");
    engine::Toggle* data = ToggleRow(root, "ToggleData", 200, "_LEGAL_TOGGLE_TRACKING");
    dialog->toggleAds = ads;
    dialog->toggleData = data;
    // The listener holds a Ref and tests it before use, so a toggle change that arrives after the
    // dialog is gone does nothing instead of calling through a dangling pointer. Keep the test
    // when adding listeners.
    ads->onValueChanged.AddListener([d = engine::Ref<DialogCustomizeData>(dialog)](bool v) {
        if (d) d->OnToggleAds(v);
    });
    data->onValueChanged.AddListener([d = engine::Ref<DialogCustomizeData>(dialog)](bool v) {
        if (d) d->OnToggleData(v);
    });
    BuiltButton next = MakeButton(root, "ButtonNext", {0.5f, 0}, {0, 70}, {320, 80},
                                  "_LEGAL_BUTTON_NEXT", kButtonFont);
    next.image->color = {0.2f, 0.65f, 0.35f, 1};
    dialog->nextButton = next.button;
    // nextButtonData is read at the moment of the click, so the handler passes on whatever the
    // dialog holds then, not the value it had while being built.
    OnClick(next.button, dialog,
            [](DialogCustomizeData& d) { d.OnBtnNextPressed(d.nextButtonData); });
}

void BuildConfirmation(GameObject& root) {
    Panel(root, {860, 540});
    auto* dialog = root.AddComponent<DialogCCPAConfirmation>();
    dialog->titleText = Title(root);
    engine::Text* sub = Label(*Child(root, "SubTitle", {0, 1}, {1, 1}, {0, -110}, {-60, 44}), 26,
                              TextAnchor::MiddleCenter);
    sub->color = kMuted;
    dialog->subTitleText = sub;
    // The body stops at 0.72, lower than in dialogs without a subtitle: on 540 units that is about
    // 389, below the subtitle's lower edge at 540 - 110 - 22 = 408.
    dialog->content = Body(root, 0.3f, 0.72f);
    BuiltButton no = MakeButton(root, "ButtonNo", {0.5f, 0}, {-180, 70}, {300, 80},
                                "_DIALOG_BUTTON_NO", kButtonFont);
    BuiltButton yes = MakeButton(root, "ButtonYes", {0.5f, 0}, {180, 70}, {300, 80},
                                 "_DIALOG_BUTTON_YES", kButtonFont);
    no.image->color = {0.75f, 0.3f, 0.3f, 1};
    yes.image->color = {0.2f, 0.65f, 0.35f, 1};
    // This dialog keeps pointers to its two buttons and colours them, which the shared Answers
    // helper does not do, so it builds them itself.
    dialog->noButton = no.button;
    dialog->yesButton = yes.button;
    OnClick(no.button, dialog, [](DialogCCPAConfirmation& d) { d.OnBtnNoPressed(); });
    OnClick(yes.button, dialog, [](DialogCCPAConfirmation& d) { d.OnBtnYesPressed(); });
}

// Two answer buttons along the bottom.
template <class D, class No, class Yes>
void Answers(GameObject& root, D* dialog, const char* noKey, const char* yesKey, No no, Yes yes) {
    // The first handler always goes to the left button and the second to the right one. The object
    // names stay "ButtonNo" and "ButtonYes" whatever label keys are passed, so a lookup by name
    // must not rely on the visible words.
    BuiltButton n =
        MakeButton(root, "ButtonNo", {0.5f, 0}, {-180, 70}, {300, 80}, noKey, kButtonFont);
    BuiltButton y =
        MakeButton(root, "ButtonYes", {0.5f, 0}, {180, 70}, {300, 80}, yesKey, kButtonFont);
    OnClick(n.button, dialog, no);
    OnClick(y.button, dialog, yes);
}

}  // namespace

engine::Prefab AgeGateTemplates::Keypad() {
    return {"DialogAgeGate", &BuildKeypad};
}
engine::Prefab AgeGateTemplates::InitialDisclosure() {
    return {"DialogInitialDisclosure", &BuildDisclosure};
}
engine::Prefab AgeGateTemplates::CustomizeData() {
    return {"DialogCustomizeData", &BuildCustomizeData};
}
engine::Prefab AgeGateTemplates::CCPAConfirmation() {
    return {"DialogCCPAConfirmation", &BuildConfirmation};
}

engine::Prefab AgeGateTemplates::AdvertisingConsent() {
    return {"DialogAdvertisingConsent", [](GameObject& root) {
                Panel(root, {860, 520});
                auto* d = root.AddComponent<DialogAdvertisingConsent>();
                d->titleText = Title(root);
                d->content = Body(root, 0.3f, 0.8f);
                // Member pointers are enough here because the handlers need nothing beyond the
                // dialog itself.
                Answers(root, d, "_DIALOG_BUTTON_NO", "_DIALOG_BUTTON_YES",
                        &DialogAdvertisingConsent::OnBtnNoPressed,
                        &DialogAdvertisingConsent::OnBtnYesPressed);
            }};
}

engine::Prefab AgeGateTemplates::AreYouSure() {
    return {"DialogAreYouSure", [](GameObject& root) {
                Panel(root, {860, 600});
                auto* d = root.AddComponent<DialogAreYouSure>();
                d->titleText = Title(root);
                d->content = Body(root, 0.5f, 0.82f);
                // The switches get no change listener, unlike those of the customize dialog; they
                // are only stored in fields, where their state can be read.
                d->toggleGeneric = ToggleRow(root, "ToggleGeneric", 250, "_LEGAL_TOGGLE_GENERIC");
                d->toggleInterestBased = ToggleRow(root, "ToggleInterestBased", 170,
                                                   "LEGAL_AD_SETTING_INTERST_BASE_ADS");
                // Here the "no" side is cancel and goes back, while the "yes" side is OK and
                // submits.
                Answers(root, d, "_DIALOG_BUTTON_CANCEL", "_DIALOG_BUTTON_OK",
                        &DialogAreYouSure::OnBtnBackPressed, &DialogAreYouSure::OnBtnSubmitPressed);
            }};
}

engine::Prefab AgeGateTemplates::GDPRLegalPrompt() {
    return {"DialogGDPRLegalPrompt", [](GameObject& root) {
                Panel(root, {0, 0});
                auto* d = root.AddComponent<DialogGDPRLegalPrompt>();
                d->content = Body(root, 0.25f, 0.92f);
                // Storing the template builds nothing yet; it only gives the prompt what it needs
                // to open the second dialog.
                d->dialogMoreInfoTemplate = GDPRMoreInfo();
                BuiltButton terms = MakeButton(root, "LinkTerms", {0.5f, 0}, {-300, 140}, {260, 56},
                                               "_LEGAL_BUTTON_TERMS", 20);
                BuiltButton privacy = MakeButton(root, "LinkPrivacy", {0.5f, 0}, {0, 140},
                                                 {260, 56}, "_LEGAL_BUTTON_PRIVACY", 20);
                BuiltButton more = MakeButton(root, "LinkMoreInfo", {0.5f, 0}, {300, 140},
                                              {260, 56}, "_LEGAL_BUTTON_MORE_INFO", 20);
                BuiltButton ok = MakeButton(root, "ButtonOK", {0.5f, 0}, {0, 60}, {300, 72},
                                            "_DIALOG_BUTTON_OK", kButtonFont);
                // The links are stored as whole objects, so position, size and visibility can be
                // changed; for more info the button component is stored as well.
                d->hyperLinkTOU = terms.object;
                d->hyperLinkPP = privacy.object;
                d->hyperLinkMoreInfo = more.object;
                d->buttonMoreInfo = more.button;
                // One profile of position and size pairs that repeats the layout above. By
                // position the order is privacy (0), terms (-300), more info (300), which differs
                // from the order of creation. If a link is moved above, its pair here has to
                // follow to stay in agreement.
                d->seniorButtonProfiles = {
                    {{0, 140}, {260, 56}, {-300, 140}, {260, 56}, {300, 140}, {260, 56}}};
                OnClick(terms.button, d,
                        [](DialogGDPRLegalPrompt& p) { p.OnButtonTermsOfUsePressed(); });
                OnClick(privacy.button, d,
                        [](DialogGDPRLegalPrompt& p) { p.OnButtonPrivacyPolicyPressed(); });
                OnClick(more.button, d, &DialogGDPRLegalPrompt::OnButtonMoreInfoPressed);
                OnClick(ok.button, d, &DialogGDPRLegalPrompt::OnButtonOKPressed);
            }};
}

engine::Prefab AgeGateTemplates::GDPRMoreInfo() {
    return {"DialogGDPRMoreInfo", [](GameObject& root) {
                Panel(root, {900, 600});
                auto* d = root.AddComponent<DialogGDPRMoreInfo>();
                d->content = Body(root, 0.3f, 0.9f);
                BuiltButton privacy = MakeButton(root, "LinkPrivacy", {0.5f, 0}, {0, 150},
                                                 {320, 56}, "_LEGAL_BUTTON_PRIVACY", 20);
                BuiltButton ok = MakeButton(root, "ButtonOK", {0.5f, 0}, {0, 60}, {300, 72},
                                            "_DIALOG_BUTTON_OK", kButtonFont);
                // The link is kept as an object here too, while OK needs only its click handler.
                d->hyperLinkPrivacyPolicy = privacy.object;
                OnClick(privacy.button, d,
                        [](DialogGDPRMoreInfo& m) { m.OnButtonPrivacyPolicyPressed(); });
                OnClick(ok.button, d, &DialogGDPRMoreInfo::OnButtonOKPressed);
            }};
}

engine::Prefab AgeGateTemplates::WithdrawConsent() {
    return {"DialogWithdrawConsent", [](GameObject& root) {
                Panel(root, {860, 520});
                auto* d = root.AddComponent<DialogWithdrawConsent>();
                // The heading is fixed by its key, so the dialog has only the body text left to
                // fill.
                UpperCaseLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-60, 60}), 34,
                               TextAnchor::MiddleCenter, "_GDPR_WITHDRAW_TITLE");
                d->_content = Body(root, 0.3f, 0.8f);
                Answers(root, d, "_DIALOG_BUTTON_NO", "_DIALOG_BUTTON_YES",
                        &DialogWithdrawConsent::OnNoButtonPressed,
                        &DialogWithdrawConsent::OnYesButtonPressed);
            }};
}

// Builds the whole scene in a set order: the app managers come first, so they exist before the
// screen component is created.
void BuildAgeGateScene(engine::Scene&) {
    BuildAppManagers();
    AgeGateScene* gate = BuildScreenCanvas<AgeGateScene>();
    // Without a screen component there is nothing to attach to, so the scene is left with just the
    // managers.
    if (!gate) return;
    GameObject& root = *gate->gameObject();
    GameObject* backdrop = Child(root, "Backdrop", {0, 0}, {1, 1});
    backdrop->AddComponent<engine::Image>()->color = {0.08f, 0.09f, 0.13f, 1};
    // The backdrop is added after the canvas was built, so it would otherwise cover children
    // already there; as first sibling it lies behind them.
    backdrop->SetAsFirstSibling();
    // These fields are set after the component exists, so code that runs while BuildScreenCanvas
    // is creating it must not expect them yet.
    gate->dialogAgeGateTemplate = AgeGateTemplates::Keypad();
    gate->dialogInitialDisclosureTemplate = AgeGateTemplates::InitialDisclosure();
    gate->dialogAdvertisingConsentTemplate = AgeGateTemplates::AdvertisingConsent();
    gate->dialogAreYouSureTemplate = AgeGateTemplates::AreYouSure();
    gate->dialogCCPAConfirmationTemplate = AgeGateTemplates::CCPAConfirmation();
    gate->dialogCustomizeDataTemplate = AgeGateTemplates::CustomizeData();
}

}  // namespace scenes
