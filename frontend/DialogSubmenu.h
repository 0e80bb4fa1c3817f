#pragma once

#include <string>

#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "framework/BaseGameDialog.h"

// A menu of links: privacy, terms, help centre, request form, ticket list, ad choice, licences
// and delete data. No code opens it; its ad choice stores nothing.
class DialogSubmenu : public BaseGameDialog {
public:
    engine::Ref<engine::Button> btnPp, btnTou, btnMyTicket, btnHelpCenter, btnInterestBaseAds,
        btnLicenses, btnDelete, btnRequest;
    engine::Prefab customizeData;
    // The template until it is opened, then the dialog opened from it.
    engine::Prefab dialogConfirmationTemplate;
    engine::Ref<BaseGameDialog> dialogConfirmation;

    void OpenPP(bool isConnect = true);
    void OpenTou(bool isConnect = true);
    void OpenHelpCenter(bool isConnect = true);
    void OpenRequest(bool isConnect = true);
    void OpenMyTicket(bool isConnect = true);
    void OpenInterestBaseAds();
    void ShowAdvertisingConsent();
    void ShowConfirmation(const std::string& data);
    void ShowRestart(const std::string& data);
    void OpenLicenes() {}
    void OpenDelete() {}

    void OnDestroy() override;
};
