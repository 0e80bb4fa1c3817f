#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/CorvaneMonoSingleton.h"
#include "framework/FrameworkSeams.h"
#include "framework/Installed.h"
#include "platform/sdk/SupportDesk.h"

namespace platform::sdk {
class SupportLocalization;
class SupportMain;
class SupportUI;
struct SupportRequestUpdates;
}  // namespace platform::sdk

class ZendeskManager;

// The support windows an opening asks for.
enum class HelpCenterWindow : int32_t { none = 0, FAQ = 1, Ticket = 2, Request = 3 };

// The support account's credentials (settings; never logged or shown) and its desk.
struct ZendeskInfo {
    std::string AppId;
    std::string ClientId;
    std::string DeskAddress;  // "" for the local desk
    static ZendeskInfo FromSettings();
};

// The ids of the hidden ticket fields and the other support constants; the ids belong to the
// help-desk account and come from the settings.
class ZendeskConstant {
public:
    static constexpr const char* zendesk_username = "zendesk_username";
    static constexpr const char* kZendeskUserName = "Zendesk-UserName";
    static constexpr const char* kZendeskEmail = "Zendesk-Email";
    static int64_t zendesk_advertisingId();
    static int64_t zendesk_playerid();
    static int64_t zendesk_gdpr();
    static int64_t zendesk_deviceModel();
    static int64_t zendesk_operatingSystem();
    static int64_t zendesk_gamename();
    static int64_t zendesk_gameVersion();
    static int64_t zendesk_typeAge();
    // A system toast through the studio's utility plug-in (its class a setting).
    static void ShowToasts(const std::string& message);
};

// The support-name prompt of the support template.
class ZendeskUserInput : public engine::Component {
public:
    engine::Ref<engine::GameObject> mainObj;
    engine::Ref<engine::Button> btnCloseHelpPanel;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::InputField> inputName;
    engine::Ref<engine::Button> btnOk;
    engine::Ref<engine::Text> txtOk;
    engine::Ref<engine::Button> btnSkip;
    engine::Ref<engine::Text> txtSkip;
    engine::Ref<engine::Text> messageError;
    // Keys of the second string table.
    std::string keyLocalize_label_name;
    std::string keyLocalize_button_confirm;
    std::string keyLocalize_button_skip;
    std::string keyLocalize_message_error;

    // With a stored support name the support screens open at once (true); without one the
    // prompt shows (false).
    bool Init(ZendeskManager* manager);
    void OnOKclick();
    void OnSkipClick();
    void ValueChange(const std::string& value);
    void OpenHelpCenter();
    // 3 to 100 characters (code points), both included.
    static bool ValidateUsername(const std::string& name);

    void Awake() override;
    void OnDestroy() override;

private:
    void Unbind();
    engine::Ref<ZendeskManager> manager_;
    uint64_t okListener_ = 0, skipListener_ = 0, changeListener_ = 0;
};

// Customer support: starts the support SDK from its template, asks for a support name once,
// opens the SDK's windows with the hidden ticket fields, builds the request bodies, shows the
// product family's part of the help centre, and polls for replies to the player's requests,
// announcing them with a toast. Nothing reaches the help desk until support is opened or the
// reply poll starts. Main thread.
class ZendeskManager : public CorvaneMonoSingleton<ZendeskManager>, public ISupportTexts {
public:
    static constexpr float TIME_REQUEST = 45.0f;
    static constexpr float kFirstRequestSeconds = 15.0f;
    static constexpr float kRetryRequestSeconds = 5.0f;
    static constexpr double kWaitStepSeconds = 0.1;
    static constexpr int kLocaleValue = 42;

    // ---- set in the scene
    engine::Prefab zendeskTemplate;
    engine::Ref<platform::sdk::SupportLocalization> zendeskLocalizationHandler;
    // The backend player id (CorvaneSDK.playerID); "" without it.
    std::function<std::string()> playerIdSource;

    // ---- run-time state
    engine::Ref<engine::GameObject> objZendesk;
    engine::Ref<platform::sdk::SupportMain> _zendeskMain;
    engine::Ref<platform::sdk::SupportUI> zendeskUI;
    engine::Ref<ZendeskUserInput> zendeskUserInput;
    ZendeskInfo zendeskInfo;
    bool _isOpened = false;
    std::string _advertisingId;
    std::string username;
    HelpCenterWindow heplCenterWindow = HelpCenterWindow::none;
    float m_cs_current_time_count_to_request = -1;
    bool m_cs_have_request_first_time = true;

    engine::GameObject* ObjZendesk() const { return objZendesk.get(); }
    platform::sdk::SupportMain* zendeskMain() const { return _zendeskMain.get(); }
    platform::sdk::SupportUI* ZdUI() const { return zendeskUI.get(); }
    bool isOpened() const { return _isOpened; }
    // The support screens' translations (key to text).
    std::map<std::string, std::string>& Localize();
    std::optional<std::string> SupportText(const std::string& key) const override;

    void OpenHelpCenter(HelpCenterWindow window);
    void onTriggerCSRequest(bool force);
    void ShowZendeskHelp();
    void SetInvisibleCustomFields();
    void ShowMyTicketsWindow();
    platform::sdk::SupportRequestBody CreateRequestWrapperObject(
        const std::string& userName, const std::string& email, const std::string& message,
        const platform::sdk::SupportCustomFields& customFields,
        const std::vector<std::string>& tags);
    void RenderMyHelpCenter();
    void CloseZendesk();
    void OnCreateRequest(std::function<void()> onDone);
    static bool ValidateEmail(const std::string& email);
    int64_t GetCategoriesID() const;
    static std::string PlatformFieldValues() { return "gdpr_android"; }
    std::string GameFieldValues() const;
    std::string TypeAge() const;
    std::string GetSubject() const;
    // The hidden ticket fields as SetInvisibleCustomFields hands them to the SDK.
    platform::sdk::SupportCustomFields InvisibleCustomFields() const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void onInitZendesk();
    engine::Routine ShowZendeskHelpIE();
    engine::Routine ShowMyTicketsWindowIE();
    std::string AdvertisingValues() const;
    void RequestStep();
    void OnRequestUpdates(const platform::sdk::SupportRequestUpdates* result);
    void onHaveUnreadRequest();
    void ClearExistingHelpCenterPage();
    static void MuteMenuVideo(bool mute);
};
