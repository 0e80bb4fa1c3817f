#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "framework/CorvaneMonoSingleton.h"
#include "framework/GameConfigs.h"

class DialogAgeGate;
class DialogInitialDisclosure;
class DialogCustomizeData;
class DialogCCPAConfirmation;
class DialogConfirmation;

// The age gate ("AgeGate"): asks the age on the keypad, shows the initial disclosure, lets the
// classes and regimes that have one make the ad choice (with a confirmation for midage under
// ccpa), stores the consent, starts the outside services and changes to the game chooser.
// A polled state machine: close actions set request flags and the per-frame step opens the
// next dialog. Before consent, a lost connection closes the consent dialogs behind the
// no-internet dialog, whose retry restarts at the keypad or the disclosure.
class AgeGateScene : public BaseGameScene {
public:
    static constexpr const char* kSceneName = "AgeGate";
    static constexpr const char* kNextScene = "ChooseGame";
    // Where it hands over while the app has no "ChooseGame" scene.
    static constexpr const char* kFallbackScene = "MainMenu";

    // ---- templates (scene data)
    engine::Prefab dialogAgeGateTemplate;
    engine::Prefab dialogInitialDisclosureTemplate;
    engine::Prefab dialogAdvertisingConsentTemplate;
    engine::Prefab dialogAreYouSureTemplate;
    engine::Prefab dialogCCPAConfirmationTemplate;
    engine::Prefab dialogCustomizeDataTemplate;

    // ---- the last dialog opened of each kind
    engine::Ref<DialogAgeGate> dialogAgeGate;
    engine::Ref<BaseGameDialog> dialogNoInternet;
    engine::Ref<DialogInitialDisclosure> dialogInitialDisclosure;
    engine::Ref<BaseGameDialog> dialogAdvertisingConsent;
    engine::Ref<BaseGameDialog> dialogAreYouSure;
    engine::Ref<DialogCCPAConfirmation> dialogCCPAConfirmation;
    engine::Ref<DialogCustomizeData> dialogCustomizeData;

    bool willShowInternetDialog() const { return _willShowInternetDialog; }
    bool willShowAgeGateDialog() const { return _willShowAgeGateDialog; }
    bool willShowInitialDisclosure() const { return _willShowInitialDisclosure; }
    // Leaving for the chooser has begun.
    bool leaving() const { return _leaving; }

    void ShowAgeGate();
    void ShowInitialDisclosure();
    void ShowAdvertisingConsent();
    void ShowConfirmation(const std::string& data);
    void ShowInternetRetryDialog();
    engine::Routine ShowNewScene();
    void OnAgeGateSubmit(const std::string& data);
    void OnInitialDisclosureSubmit(const std::string& data);
    void OnAdvertisingConsentSubmit(const std::string& data);
    void OnDialogInternetRetryButton(const std::string& data);
    // The branch no step of the flow starts.
    void ShowAreYouSure();
    void ShowCCPAConfirmation();
    void OnAreYouSureSubmit(const std::string& data);
    void OnCCPAConfirmSubmit(const std::string& data);

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine Enter();
    void Accept();
    void LeaveScene();
    // Opens a consent dialog in the usual way: nothing offline; else the earlier one of its kind
    // closed with "true", the new one not closable by back nor indirectly, with its action.
    template <class D>
    D* OpenConsentDialog(engine::Ref<D>& slot, const engine::Prefab& dialogTemplate,
                         const std::string& data, TextAction action);

    bool _willShowInternetDialog = false;
    bool _willShowAgeGateDialog = false;
    bool _willShowInitialDisclosure = false;
    bool _leaving = false;
};

// The keypad: up to two digits; OK stores the age. In the age gate it reports "" to its close
// action; from the main menu or the play scene (the settings' age change) it withdraws the
// consent behind a message that cannot be dismissed.
class DialogAgeGate : public BaseGameDialog {
public:
    engine::Ref<engine::Text> ageInput;
    engine::Ref<engine::Button> okButton;
    engine::Ref<engine::Image> okButtonImage;
    engine::Ref<engine::Button> deleteButton;
    engine::Ref<engine::Image> deleteButtonImage;
    // Referenced by the scene; no code reads them.
    engine::Prefab dialogGDPRLegalPromptTemplate;
    engine::Prefab dialogGDPRMoreInfoTemplate;

    void AddValueToInputField(const std::string& value);
    void ClearValueFromInputField(const std::string& value = "");
    void SubmitAge(const std::string& data = "");

    void OnEnable() override;
    void Update() override;

private:
    void SetButtonLook(engine::Button* button, engine::Image* image, bool enabled);
};

// A debug override of the device country, placed in a scene for tests.
class AgeGateSceneTest : public CorvaneMonoSingleton<AgeGateSceneTest> {
public:
    bool forceTest = false;
    std::string countrycode;
    int32_t overAge = 0;
    int32_t underAge = 0;
    GameConfigs::TYPE_COUNTRY_INDEX countryType = GameConfigs::TYPE_COUNTRY_INDEX::coppa;

    const std::string& CountryCode() const { return countrycode; }
    int32_t OverAge() const { return overAge; }
    int32_t UnderAge() const { return underAge; }
    GameConfigs::TYPE_COUNTRY_INDEX CountryType() const { return countryType; }

    void ForceResetCountry();

    void Awake() override;
    void OnDestroy() override;
};
