// Remote configuration, controller-mapping download and the force-update query.
#include "backend/CorvaneSDK.h"
#include "backend/CorvaneSDKInternal.h"
#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "framework/GameConfigs.h"

using engine::net::HttpRequest;
namespace replies = corvane_replies;
using namespace corvane_detail;

namespace {
// "config.txt" is a few lines; anything far larger is not it.
constexpr size_t kMaxConfigBytes = 1u << 20;
}  // namespace

// ---------------------------------------------------------------- configuration

void CorvaneSDK::DownloadGameConfigFromServer() {
    StartCoroutine(DownloadGameConfig());
}

engine::Routine CorvaneSDK::DownloadGameConfig() {
    HttpRequest request =
        Request(HttpRequest::Method::Get, BASE_CONFIG_URL + "config.txt", {}, kNoHeaders);
    request.maxResponseBytes = kMaxConfigBytes;
    Exchange x;
    Send(x, std::move(request));
    co_await AwaitDone{&x.done};
    if (x.response.failed()) co_return;
    // A body that is not the configuration changes nothing, the earlier list included.
    auto list = replies::ReadRegionList(x.response.body);
    if (!list) {
        engine::Log::Warning("[CorvaneSDK] config.txt is not a configuration; kept the last one");
        co_return;
    }
    adBlockedRegions.clear();
    for (const auto& region : list->RESPONSE) adBlockedRegions.push_back(region.country);
    gameTitle = list->configuration.uselocalname == "1" ? engine::Application::productName()
                                                        : list->configuration.name;
}

const std::vector<std::string>& CorvaneSDK::GetUnderAgeAdBlockedRegions() {
    if (adBlockedRegions.empty()) DownloadGameConfigFromServer();
    return adBlockedRegions;
}

std::string CorvaneSDK::GetGameTitle() {
    if (gameTitle.empty()) DownloadGameConfigFromServer();
    return gameTitle;
}

// ---------------------------------------------------------------- controller mapping

void CorvaneSDK::DownloadControllerMappingFromServer() {
    StartCoroutine(DownloadControllerMapping());
}

engine::Routine CorvaneSDK::DownloadControllerMapping() {
    HttpRequest request = Request(HttpRequest::Method::Get,
                                  BASE_CONFIG_URL + "controller_mapping.txt", {}, kNoHeaders);
    // Larger than the cap: a transport failure, and the stored file stays.
    request.maxResponseBytes = replies::kMaxControllerMappingBytes;
    Exchange x;
    Send(x, std::move(request));
    co_await AwaitDone{&x.done};
    if (x.response.failed()) co_return;
    // Checked before it replaces anything: a bad file keeps the previous one (or, with none,
    // the packaged presets).
    if (!replies::IsUsableControllerMapping(x.response.body)) {
        engine::Log::Warning(
            "[CorvaneSDK] the downloaded controller mapping is not usable; kept the last one");
        co_return;
    }
    if (!engine::Files::CreateDirectory(GameConfigs::SETTING_PATH()) ||
        !engine::Files::WriteAtomic(ControllerMappingFilePath(), x.response.body))
        engine::Log::Warning("[CorvaneSDK] could not store the controller mapping");
}

// ---------------------------------------------------------------- force update

void CorvaneSDK::onCheckNewVersionAvaiable(const std::string& /*gameKey*/, int32_t version,
                                           int32_t os, OnSucceed<ForceUpdateResponse> onSucceed,
                                           OnFailed onFailed) {
    // The game key of the settings goes in the header; the argument is not sent.
    StartEnvelope(
        ApiGet("common/update/force/" + std::to_string(os) + "/" + std::to_string(version),
               kGameHeader),
        ERR_EXCEPTION, false,
        [onSucceed](const replies::Envelope& e) {
            auto answer = replies::ReadForceUpdate(e.data);
            if (!answer) return false;
            // The app opens this address: only an https one is passed on.
            if (!IsAllowedServerUrl(answer->downloadUrl)) {
                if (!answer->downloadUrl.empty())
                    engine::Log::Warning(
                        "[CorvaneSDK] refused an update address that is not https");
                answer->downloadUrl.clear();
            }
            if (onSucceed) onSucceed(*answer);
            return true;
        },
        std::move(onFailed));
}
