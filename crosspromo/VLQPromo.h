#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "crosspromo/VLQPromoModel.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine

class SomethingHere;
class VLQPDownloadManager;
class VLQPResourceManager;
class VLQPromoUI_LaunchButton;
class VLQPromoUI_FullScreenPlacement;

// The entry of the publisher's promotion kit. The app starts it once with its configuration;
// the kit then syncs its metadata and images with its server, activates the launch button when
// everything is ready, and passes what the views show and the player does to the app's
// handler. Main thread only. The kit lives for the run (the world): when the world that held
// its hidden object is gone, the next Initialise starts it afresh.
class VLQPromo {
public:
    using Configuration = VLQPromoConfiguration;

    static constexpr const char* kAuxObjectName = "Aux Object For VL Cross Promo";
    static constexpr int32_t kIconPoolSize = 8;
    static constexpr int32_t kMainPoolSize = 3;

    // Read and write access to the configuration.
    static Configuration& Config();

    // Starts the kit, once per run: a second call changes nothing.
    static void Initialise(Configuration configuration);
    // Starts a metadata sync unless one runs or a view shows.
    static void ServerSync();
    static void MetaDataDownloadCallback(bool success);
    static void VLQPDownloadCompleteCallback(bool success);
    // Activates the registered launch button when the metadata allows it and the app agrees.
    static void TryActivateLaunchButton();
    // To the engine log only when the configuration's DebugOutput is set.
    static void DebugLog(const std::string& message);

    static void LaunchButtonPlacementActive(VLQPromoUI_LaunchButton* button);
    static void LaunchButtonPlacementInactive(VLQPromoUI_LaunchButton* button);
    static void OnShowLaunchButton(const VLQPromoAd& ad, int32_t impression);
    static std::shared_ptr<engine::Sprite> RequestIconTexture(const VLQPromoTexture& texture);
    static void ReleaseIconTexture(const std::shared_ptr<engine::Sprite>& sprite);
    static void FullScreenViewRequestedFromLaunchButton(int32_t adIndex);
    // A negative index stands for the ad the launch button showed when last pressed; an index
    // still negative or past the ads shows the first.
    static void RequestFullScreenView(int32_t firstAdIndex);
    static void RegisterFullScreenView(VLQPromoUI_FullScreenPlacement* placement);
    static void UnregisterFullScreenView(VLQPromoUI_FullScreenPlacement* placement);
    static std::shared_ptr<engine::Sprite> RequestFullScreenTexture(const VLQPromoTexture& texture);
    static void ReleaseFullScreenTexture(const std::shared_ptr<engine::Sprite>& sprite);
    static void OnShowFullScreenView(const VLQPromoAd& ad);
    static void PlayForFreeButtonClicked(const VLQPromoAd& ad);
    static void CloseFullScreenViewClicked();

    // ---- state, as the views and tests see it
    static bool IsStarted();
    // The registered launch button's content or the placement's view is showing.
    static bool AnyViewShows();
    static bool syncInProgress() { return m_syncInProgress; }
    static const std::optional<VLQPromoMetaData>& metaData() { return m_metaData; }
    static const std::string& metadataURL() { return m_metadataURL; }
    static int32_t adOnLaunchButtonWhenClicked() { return m_adOnLaunchButtonWhenClicked; }
    static engine::GameObject* auxObject();
    static VLQPDownloadManager* downloadManager();
    static VLQPResourceManager* resourceManager();
    static VLQPromoUI_LaunchButton* launchButton();
    static VLQPromoUI_FullScreenPlacement* fullScreenPlacement();

private:
    static void EndSync();
    static void EndRun();
    static IVLQPromoHandler* Handler();

    static Configuration s_config;
    static engine::Ref<engine::GameObject> m_auxObject;
    static engine::Ref<SomethingHere> m_auxBehaviour;
    static std::unique_ptr<VLQPDownloadManager> m_downloadManager;
    static std::unique_ptr<VLQPResourceManager> m_resourceManager;
    static engine::Ref<VLQPromoUI_LaunchButton> m_launchButton;
    static engine::Ref<VLQPromoUI_FullScreenPlacement> m_fullScreenPlacement;
    static int32_t m_adOnLaunchButtonWhenClicked;
    static std::string m_metadataURL;
    static std::optional<VLQPromoMetaData> m_metaData;
    static bool m_syncInProgress;
};
