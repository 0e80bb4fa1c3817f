/*
 * Runs the rewind widget: it counts down a cooldown, draws what is left as a shrinking ring over
 * the button, and turns an accepted rewind into playback. Update drives the countdown, rebuilds
 * the ring through MakeCircle and sets m_CanRewind, which is cleared again in Rewind. A click
 * needs that flag; it halts the game and asks a question whose answer leads to Rewind or
 * OnRewindNo. Start must run before the ring is built, because it creates the mesh, the one-step
 * rotation and the seed vertices that MakeCircle extends.
 */
#include "emulation/play/DialogRewind.h"

#include "emulation/play/IRewindScene.h"
#include "emulation/session/CorvaneManager.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"
#include "input/GameInputController.h"
#include "input/TouchControlManager.h"
#include "services/AnalyticsManager.h"

namespace {

// Null without a manager, or when the current play scene is not an IRewindScene; callers then skip
// the pause or resume step.
IRewindScene* PlayScene() {
    auto* gm = GameManager::instance();
    return gm ? dynamic_cast<IRewindScene*>(gm->PlayGameScene()) : nullptr;
}

std::string TwoDigits(int v) {
    return (v <= 9 ? "0" : "") + std::to_string(v);
}

}  // namespace

void DialogRewind::OnEnable() {
    m_TimeCooldownMax = m_TimeCooldown = 2.0f * static_cast<float>(GameConfigs::rewindDuration);
}

// Leaves the three points MakeCircle starts from: the centre at index 0, the top of the circle,
// and the top turned by one step.
void DialogRewind::SeedVertices() {
    vertexList.clear();
    vertexList.push_back({0, 0, 0});
    vertexList.push_back({0, m_CircleRadius, 0});
    vertexList.push_back(quaternion * engine::Vector3{0, m_CircleRadius, 0});
}

void DialogRewind::Start() {
    mesh = engine::Mesh::Create();
    mesh->name = "RewindCooldown";
    if (auto* ring = m_CooldownObject.get()) {
        m_MeshFilter = engine::Ref<engine::MeshFilter>(ring->GetComponent<engine::MeshFilter>());
        m_MeshRenderer =
            engine::Ref<engine::MeshRenderer>(ring->GetComponent<engine::MeshRenderer>());
    }
    // Computed once, so a later change of angleStep has no effect. MakeCircle takes its argument
    // in degrees, which holds only while the step is 1.
    quaternion = engine::Quaternion::AngleAxis(angleStep, {0, 0, 1});
    SeedVertices();
    m_TimeCooldown = m_TimeCooldownMax;
    if (auto* text = m_TextCooldown.get()) text->gameObject()->SetActive(false);
    rewindCount = engine::Prefs::GetInt(kRewindCountPref, 0);
    if (auto* renderer = m_MeshRenderer.get()) renderer->sortingOrder = kRingSortingOrder;
}

void DialogRewind::Update() {
    auto* host = m_corvaneManager.get();
    // Without a session host the countdown still runs; only a paused or rewinding host holds it.
    if (!(host && (host->IsPauseGame() || host->isPlayingRewindVideo.load())))
        m_TimeCooldown -= static_cast<float>(engine::Time::deltaTime());
    const int t = static_cast<int>(m_TimeCooldown);
    // The share of time left becomes degrees: 7.5 s of 30 s is 25 percent, times 3.6 gives 90.
    // Past zero the value turns negative and MakeCircle hides the ring.
    MakeCircle(
        static_cast<int>(static_cast<double>(m_TimeCooldown) / m_TimeCooldownMax * 100 * 3.6));
    std::string text = TwoDigits(t / 60) + ":" + TwoDigits(t % 60) + "s";
    // The flag stays set until Rewind clears it, so declining the question leaves the button
    // ready.
    if (m_TimeCooldown <= 0) {
        m_CanRewind = true;
        text = kReadyText;
    }
    if (auto* label = m_TextCooldown.get()) label->text = text;
    if (auto* button = rewindButton.get()) button->SetInteractable(m_CanRewind);
}

void DialogRewind::LateUpdate() {
    PlaceRing();
}

void DialogRewind::PlaceRing() {
    auto* ring = m_CooldownObject.get();
    auto* button = rewindButton.get();
    auto* cam = engine::Camera::main();
    if (!ring || !button || !cam || cam->pixelHeight() <= 0) return;
    const engine::Rect r = engine::RectLayout::ScreenRect(*button->gameObject());
    const engine::Vector2 c = r.center();
    engine::Vector3 world = cam->ScreenToWorldPoint({c.x, c.y, 10});
    // Only x and y follow the button; the ring keeps its own depth.
    engine::SetWorldPosition(*ring, {world.x, world.y, engine::WorldPosition(*ring).z});
    const auto* canvas = button->gameObject()->GetComponentInParent<engine::Canvas>();
    const float pixelsPerUnit = canvas ? canvas->scaleFactor() : 1.0f;
    // Twice the orthographic size is the view height in world units, so this is world units per
    // canvas unit. With size 5, height 1000 and scale factor 2, s is 0.02, and a radius of 38
    // becomes 0.76 units, or 76 pixels.
    const float s = pixelsPerUnit * 2 * cam->orthographicSize / cam->pixelHeight();
    ring->rect().localScale = {s, s, 1};
}

void DialogRewind::MakeCircle(int num) {
    auto* ring = m_CooldownObject.get();
    if (num < 3) {
        if (ring) ring->SetActive(false);
        return;
    }
    if (ring) ring->SetActive(true);
    // The mesh and the seeds are both made in Start, so this check also keeps the loop away from
    // an empty vertexList.
    if (!mesh) return;
    mesh->Clear();
    // Each pass joins the centre to the last two rim points, then adds the next point. For num 3
    // the triangles are (0,2,1) and (0,3,2), and the final point, index 4, stays unused.
    for (int i = 0; i < num - 1; ++i) {
        const int last = static_cast<int>(vertexList.size()) - 1;
        triangleList.push_back(0);
        triangleList.push_back(last);
        triangleList.push_back(last - 1);
        vertexList.push_back(quaternion * vertexList.back());
    }
    mesh->SetVertices(vertexList);
    mesh->SetTriangles(triangleList);
    if (auto* filter = m_MeshFilter.get()) filter->mesh = mesh;
    // Both lists must be back at their starting state, or the next frame would add its sector to
    // this one.
    triangleList.clear();
    SeedVertices();
}

// Switches the renderer, while MakeCircle switches the whole object, so a ring hidden here stays
// hidden when MakeCircle activates it.
void DialogRewind::SetCooldownCircleVisibility(bool isVisible) {
    if (auto* renderer = m_MeshRenderer.get()) renderer->SetEnabled(isVisible);
}

void DialogRewind::SetRewindButtonVisibility(bool isVisible) {
    if (auto* button = rewindButton.get()) button->SetEnabled(isVisible);
}

void DialogRewind::Setup(CorvaneManager* pm) {
    m_corvaneManager = engine::Ref<CorvaneManager>(pm);
}

void DialogRewind::OnRewindButtonClicked(const std::string&) {
    // An existing question blocks a second one.
    if (!m_CanRewind || confirmDialog) return;
    TouchControlManager::canShowControl = false;
    TouchControlManager::SetControlEnabled(false);
    if (auto* input = GameInputController::instance()) input->isEnableUpdate = false;
    if (auto* scene = PlayScene()) scene->InterruptGame();
    auto* gm = GameManager::instance();
    if (!gm) return;
    engine::Ref<DialogRewind> self(this);
    auto no = [self](const std::string& data) {
        if (self) self->OnRewindNo(data);
    };
    auto yes = [self](const std::string& data) {
        if (self) self->Rewind(data);
    };
    const std::string title =
        UnicodeText::ToUpper(MyLocalizationManager::LoadKey("_REWIND_HEADER"));
    const std::string content =
        StringFormat(MyLocalizationManager::LoadKey(kContentKey), GameConfigs::rewindDuration);
    confirmDialog = engine::Ref<Dialog2Buttons>(gm->CreateYesNoDialog(
        "", title, content, MyLocalizationManager::LoadKey("_DIALOG_BUTTON_YES"),
        MyLocalizationManager::LoadKey("_DIALOG_BUTTON_NO"), yes, no, true, true, no));
}

void DialogRewind::Rewind(const std::string&) {
    if (auto* analytics = AnalyticsManager::instance()) {
        analytics->SendRewindEvent(kAcceptedStatus);
        analytics->sendAppsFlyerContentViewEndEvent(
            AnalyticsManager::NameOf(AnalyticsManager::EAdType::interstitial),
            AnalyticsManager::NameOf(AnalyticsManager::AdLocation::rewind));
    }
    rewindCount += 1;
    engine::Prefs::SetInt(kRewindCountPref, rewindCount);
    m_CanRewind = false;
    // Update holds the countdown during playback, so the full wait follows the rewind.
    m_TimeCooldown = m_TimeCooldownMax;
    auto* host = m_corvaneManager.get();
    if (!host) return;
    if (auto* scene = PlayScene()) scene->ResumeGameOnRewind("");
    host->PlayReWindVideo();
    if (SoundOn())
        if (auto* audio = rewindAudio.get()) audio->Play();
}

void DialogRewind::OnRewindNo(const std::string&) {
    if (m_corvaneManager)
        if (auto* scene = PlayScene()) scene->ResumeGame("");
    if (auto* analytics = AnalyticsManager::instance()) analytics->SendRewindEvent(kDeclinedStatus);
}
