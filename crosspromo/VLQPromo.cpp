/*
 * Runs the promotion kit as one set of static state shared by the app, the views and the download
 * callbacks. Initialise builds the managers and starts a sync; the metadata callback parses the
 * text and has the ad images verified, and the end of the last pending download leads to
 * TryActivateLaunchButton. A launch button that registers later makes the same activation attempt,
 * so either order works. A press then comes back as an ad index, and the full-screen placement
 * opens if the app's handler agrees.
 */
#include "crosspromo/VLQPromo.h"

#include "crosspromo/SomethingHere.h"
#include "crosspromo/VLQPDownloadManager.h"
#include "crosspromo/VLQPResourceManager.h"
#include "crosspromo/VLQPromoDataParser.h"
#include "crosspromo/VLQPromoSettings.h"
#include "crosspromo/VLQPromoUI_FullScreenPlacement.h"
#include "crosspromo/VLQPromoUI_LaunchButton.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gfx/Sprite.h"

VLQPromo::Configuration VLQPromo::s_config;
engine::Ref<engine::GameObject> VLQPromo::m_auxObject;
engine::Ref<SomethingHere> VLQPromo::m_auxBehaviour;
std::unique_ptr<VLQPDownloadManager> VLQPromo::m_downloadManager;
std::unique_ptr<VLQPResourceManager> VLQPromo::m_resourceManager;
engine::Ref<VLQPromoUI_LaunchButton> VLQPromo::m_launchButton;
engine::Ref<VLQPromoUI_FullScreenPlacement> VLQPromo::m_fullScreenPlacement;
// -1 stands for no press in this run; RequestFullScreenView then falls back to the first ad.
int32_t VLQPromo::m_adOnLaunchButtonWhenClicked = -1;
std::string VLQPromo::m_metadataURL;
std::optional<VLQPromoMetaData> VLQPromo::m_metaData;
bool VLQPromo::m_syncInProgress = false;

VLQPromo::Configuration& VLQPromo::Config() {
    return s_config;
}

bool VLQPromo::IsStarted() {
    return static_cast<bool>(m_auxObject);
}

engine::GameObject* VLQPromo::auxObject() {
    return m_auxObject.get();
}
VLQPDownloadManager* VLQPromo::downloadManager() {
    return m_downloadManager.get();
}
VLQPResourceManager* VLQPromo::resourceManager() {
    return m_resourceManager.get();
}
VLQPromoUI_LaunchButton* VLQPromo::launchButton() {
    return m_launchButton.get();
}
VLQPromoUI_FullScreenPlacement* VLQPromo::fullScreenPlacement() {
    return m_fullScreenPlacement.get();
}

IVLQPromoHandler* VLQPromo::Handler() {
    return s_config.AppHandler.get();
}

void VLQPromo::DebugLog(const std::string& message) {
    if (s_config.DebugOutput) engine::Log::Info("[VLQPromo] " + message);
}

// Leaves the registered views, the configuration and the aux object reference alone. With the
// managers gone, texture requests give null, releases do nothing, and a late download callback
// only clears the sync flag.
void VLQPromo::EndRun() {
    m_downloadManager.reset();
    m_resourceManager.reset();
    m_metaData.reset();
    m_syncInProgress = false;
    m_adOnLaunchButtonWhenClicked = -1;
    m_metadataURL.clear();
}

void VLQPromo::Initialise(Configuration configuration) {
    if (m_auxObject) return;
    auto* world = engine::World::Current();
    if (!world) return;
    // The kit's state belongs to this run; views that registered before it stay registered.
    EndRun();
    // Without this listener the static managers would outlive the world whose behaviour they were
    // handed.
    world->quitting.AddListener([] { EndRun(); });

    s_config = std::move(configuration);
    const VLQPromoSettings settings = VLQPromoSettings::Load();
    m_metadataURL = s_config.DevelopmentMode ? settings.DevelopmentURL() : settings.ProductionURL();

    // The order matters from here: the download manager is initialised with the behaviour, and the
    // resource manager with a raw pointer to the download manager. ServerSync comes last because
    // it returns at once while there is no resource manager.
    engine::GameObject* aux = world->CreateHiddenObject(kAuxObjectName);
    m_auxObject = aux;
    m_auxBehaviour = aux->AddComponent<SomethingHere>();

    m_downloadManager = std::make_unique<VLQPDownloadManager>();
    m_downloadManager->timeoutSeconds = settings.requestTimeoutSeconds;
    m_downloadManager->Initialise(m_auxBehaviour.get());
    m_resourceManager = std::make_unique<VLQPResourceManager>();
    m_resourceManager->Initialise(m_downloadManager.get(), kIconPoolSize, kMainPoolSize);
    DebugLog("started; metadata from " + m_metadataURL);
    ServerSync();
}

bool VLQPromo::AnyViewShows() {
    if (auto* button = m_launchButton.get(); button && button->IsShowing()) return true;
    if (auto* placement = m_fullScreenPlacement.get(); placement && placement->IsShowing())
        return true;
    return false;
}

void VLQPromo::EndSync() {
    m_syncInProgress = false;
}

void VLQPromo::ServerSync() {
    if (!m_resourceManager || AnyViewShows() || m_syncInProgress) return;
    // Set before the request, so that a callback arriving before the call returns would still find
    // the sync marked as running.
    m_syncInProgress = true;
    m_resourceManager->DownloadMetaData(m_metadataURL,
                                        [](bool success) { MetaDataDownloadCallback(success); });
}

void VLQPromo::MetaDataDownloadCallback(bool success) {
    // A view may have opened while the download ran. Replacing the ads under it could make the
    // index a button reports later point to a different ad.
    if (!m_resourceManager || AnyViewShows()) return EndSync();
    DebugLog(success ? "metadata downloaded" : "metadata not downloaded; the last one is used");
    auto text = m_resourceManager->RequestMetaData();
    // Having no text keeps the earlier metadata, whereas a format error below clears it.
    if (!text) return EndSync();
    auto parsed = VLQPromoDataParser::ParseMetadata(*text);
    if (!parsed.ok()) {
        DebugLog("the metadata cannot be read: " + parsed.error());
        m_metaData.reset();
        return EndSync();
    }
    m_metaData = std::move(parsed.value());
    if (!m_metaData || !m_metaData->IsSystemEnabled) return EndSync();
    // The sync flag stays set while images download; VLQPDownloadCompleteCallback clears it once
    // none is pending.
    m_resourceManager->VerifyAdResources(m_metaData->allAds);
    // With every image already on disk nothing is downloading: the sync is done now.
    if (!m_downloadManager->HasPendingDownloads()) TryActivateLaunchButton();
}

void VLQPromo::VLQPDownloadCompleteCallback(bool success) {
    DebugLog(success ? "image downloaded" : "image not downloaded");
    // A failed image counts as finished too, so one failure does not hold the sync open.
    if (m_downloadManager && m_downloadManager->HasPendingDownloads()) return;
    EndSync();
    TryActivateLaunchButton();
}

void VLQPromo::TryActivateLaunchButton() {
    if (!IsStarted() || !m_metaData || !m_metaData->IsSystemEnabled) return;
    // A sync with nothing left to download is treated as finished here, which is how the flag is
    // cleared when all images were already on disk.
    if (m_syncInProgress) {
        if (m_downloadManager && m_downloadManager->HasPendingDownloads()) return;
        EndSync();
    }
    auto* button = m_launchButton.get();
    if (!button || button->IsShowing()) return;
    auto* handler = Handler();
    if (!handler || !handler->CanShowLaunchButton()) return;
    button->TryActivateLaunchButton(m_metaData->launchButtonMeta, m_metaData->allAds);
}

void VLQPromo::LaunchButtonPlacementActive(VLQPromoUI_LaunchButton* button) {
    m_launchButton = button;
    TryActivateLaunchButton();
}

void VLQPromo::LaunchButtonPlacementInactive(VLQPromoUI_LaunchButton* button) {
    // The comparison keeps a newer button registered when an older one reports itself inactive
    // after it.
    if (m_launchButton.get() == button) m_launchButton.reset();
}

void VLQPromo::OnShowLaunchButton(const VLQPromoAd& ad, int32_t impression) {
    if (auto* handler = Handler()) handler->OnShowLaunchButton(ad, impression);
}

std::shared_ptr<engine::Sprite> VLQPromo::RequestIconTexture(const VLQPromoTexture& texture) {
    return m_resourceManager ? m_resourceManager->RequestIconTexture(texture) : nullptr;
}

void VLQPromo::ReleaseIconTexture(const std::shared_ptr<engine::Sprite>& sprite) {
    if (m_resourceManager) m_resourceManager->ReleaseIconTexture(sprite);
}

void VLQPromo::FullScreenViewRequestedFromLaunchButton(int32_t adIndex) {
    // Stored before the range check, so even a bad index is remembered; RequestFullScreenView
    // checks the range again before using it. Without a handler the press opens nothing.
    m_adOnLaunchButtonWhenClicked = adIndex;
    if (!m_metaData || adIndex < 0 || adIndex >= static_cast<int32_t>(m_metaData->allAds.size()))
        return;
    auto* handler = Handler();
    if (handler && handler->OnFullScreenViewRequestedFromLaunchButton(m_metaData->allAds[adIndex]))
        RequestFullScreenView(adIndex);
}

void VLQPromo::RequestFullScreenView(int32_t firstAdIndex) {
    auto* placement = m_fullScreenPlacement.get();
    if (!placement || !m_metaData || m_metaData->allAds.empty()) return;
    const int32_t count = static_cast<int32_t>(m_metaData->allAds.size());
    // With 3 ads and a last press on ad 2, an argument of -1 gives 2, while an argument of 7 is
    // past the end and gives 0.
    int32_t index = firstAdIndex < 0 ? m_adOnLaunchButtonWhenClicked : firstAdIndex;
    if (index < 0 || index >= count) index = 0;
    placement->Show(m_metaData->allAds, index, m_metaData->PressToPlayString);
}

void VLQPromo::RegisterFullScreenView(VLQPromoUI_FullScreenPlacement* placement) {
    m_fullScreenPlacement = placement;
}

void VLQPromo::UnregisterFullScreenView(VLQPromoUI_FullScreenPlacement* placement) {
    if (m_fullScreenPlacement.get() == placement) m_fullScreenPlacement.reset();
}

std::shared_ptr<engine::Sprite> VLQPromo::RequestFullScreenTexture(const VLQPromoTexture& texture) {
    return m_resourceManager ? m_resourceManager->RequestFullScreenTexture(texture) : nullptr;
}

void VLQPromo::ReleaseFullScreenTexture(const std::shared_ptr<engine::Sprite>& sprite) {
    if (m_resourceManager) m_resourceManager->ReleaseFullScreenTexture(sprite);
}

void VLQPromo::OnShowFullScreenView(const VLQPromoAd& ad) {
    if (auto* handler = Handler()) handler->OnShowFullScreenView(ad);
}

void VLQPromo::PlayForFreeButtonClicked(const VLQPromoAd& ad) {
    if (auto* handler = Handler()) handler->OpenStorePage(ad);
}

void VLQPromo::CloseFullScreenViewClicked() {
    if (auto* handler = Handler()) handler->OnCloseFullScreenView();
}
