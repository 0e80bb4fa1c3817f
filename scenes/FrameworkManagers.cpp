/*
 * Assembles in code the persistent managers object and the parts that every screen root shares.
 * BuildFrameworkManagers creates a single root, adds the components to it and stores pointers
 * between them as it goes, so each target is made before the field that refers to it.
 * FillScreenCanvas works on a root its caller has already created, and hands the dim overlay to
 * the screen component. Dialogs, sound elements and the navigation frame are only stored as
 * templates here; their objects are built when a template is instantiated.
 */
#include "scenes/FrameworkManagers.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/input/UIInputModule.h"
#include "framework/AudioController.h"
#include "framework/EventSystemV2.h"
#include "framework/GameManager.h"
#include "framework/SceneController.h"
#include "framework/SceneFader.h"
#include "input/ControlNavigationHandler.h"
#include "scenes/DialogTemplates.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

// The frame controller navigation puts around the selected button; its rect stretches over the
// button and a little beyond it.
void BuildNavigationFrame(engine::GameObject& root) {
    kit::FrameBars(root, 7, {1, 0.82f, 0.2f, 1});
}

}  // namespace

void FillScreenCanvas(engine::GameObject& root, BaseGameScene& screen) {
    root.AddComponent<engine::Canvas>();
    auto* scaler = root.AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    engine::GameObject* overlay = engine::GameObject::Create("Overlay", &root);
    overlay->rect().Stretch();
    auto* image = overlay->AddComponent<engine::Image>();
    image->color = BaseGameScene::overlayColor;
    // The overlay covers the whole canvas, so it must not catch pointer hits meant for the
    // controls.
    image->raycastTarget = false;
    overlay->SetActive(false);
    screen.overlayImg = image;
    root.AddComponent<DialogOpener>();
}

engine::GameObject* BuildFrameworkManagers() {
    engine::GameObject* root = engine::GameObject::Create("Managers");
    if (!root) return nullptr;

    // Scene switching with its curtain on a canvas above everything.
    auto* fader = root->AddComponent<SceneFader>();
    root->AddComponent<SceneController>()->_sceneFader = fader;
    engine::GameObject* curtain = engine::GameObject::Create("Curtain", root);
    auto* curtainCanvas = curtain->AddComponent<engine::Canvas>();
    // Far above the play scene's own canvases, which use orders from -100 to 1.
    curtainCanvas->sortingOrder = 30000;
    engine::GameObject* faderObj = engine::GameObject::Create("Fader", curtain);
    faderObj->rect().Stretch();
    auto* faderImage = faderObj->AddComponent<engine::Image>();
    faderImage->color = engine::Color::black();
    // The curtain starts hidden; SceneFader reaches it through _fader, not by a search for active
    // objects.
    faderObj->SetActive(false);
    fader->_fader = faderImage;

    // Music and interface sounds.
    auto* audio = root->AddComponent<AudioController>();
    audio->mixer = engine::AudioMixer::Create("Mixer");
    auto musicGroup = audio->mixer->AddGroup("Music");
    audio->mixer->AddGroup("Sfx");
    // Both snapshots name the group by the string given to AddGroup, so the two spellings must
    // stay the same.
    audio->volumeDown = audio->mixer->AddSnapshot("VolumeDown", {{"Music", 0.0f}});
    audio->volumeUp = audio->mixer->AddSnapshot("VolumeUp", {{"Music", 1.0f}});
    engine::GameObject* music = engine::GameObject::Create("Music", root);
    auto* musicSource = music->AddComponent<engine::AudioSource>();
    musicSource->loop = true;
    musicSource->outputAudioMixerGroup = musicGroup;
    audio->audioSource = musicSource;
    auto sfxGroup = audio->mixer->FindGroup("Sfx");
    // The group is captured by copy, because the lambda runs after this function has returned.
    audio->elementTemplate = {"AudioElement", [sfxGroup](engine::GameObject& obj) {
                                  obj.AddComponent<engine::AudioSource>()->outputAudioMixerGroup =
                                      sfxGroup;
                                  obj.AddComponent<AudioElement>();
                              }};
    // The clips are appended in this order, so code that picks one by its index in sfxClip depends
    // on it: a new clip belongs at the end.
    for (const char* name : {"Sounds/sfx_select", "Sounds/sfx_cancel", "Sounds/sfx_open",
                             "Sounds/sfx_close", "Sounds/sfx_pop"})
        audio->sfxClip.push_back(engine::AudioClip::Load(name));

    // The application singleton with the common dialog templates.
    auto* gm = root->AddComponent<GameManager>();
    gm->m2ButtonsDialog = DialogTemplates::TwoButtons();
    gm->templateDialog2Options = DialogTemplates::TwoOptions();
    gm->mConfirmDialog = DialogTemplates::Confirmation();
    gm->mLoadingWaitingDialog = DialogTemplates::Loading();
    gm->mSubscribeNewsDialog = DialogTemplates::SubscribeNews();

    auto* navigation = root->AddComponent<ControlNavigationHandler>();
    navigation->highLightTemplate = {"HighLight", &BuildNavigationFrame};
    root->AddComponent<EventSystemV2>();
    // BuildPlayScreen finds a module of this type by search and stores it in the play scene.
    root->AddComponent<engine::UIInputModule>();
    return root;
}

}  // namespace scenes
