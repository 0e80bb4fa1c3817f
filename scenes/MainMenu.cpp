/*
 * Builds the main menu's object tree and wires its controls to one MainMenuScene. The managers
 * come first, then the screen canvas carrying the menu; the background, left panel, right panel
 * and back button are then added under that root. The region builders create a button, pass its
 * parts to a region component and store that component in the menu, while the clicks go to the
 * menu itself. The slide show made with the background is passed on to the logo, because the intro
 * and the slide show hold references to each other. The safe-area component is filled in last,
 * since it needs both finished panels.
 */
#include "scenes/MainMenu.h"

#include <memory>
#include <string>

#include "crosspromo/CrossPromoPane.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/UIInputModule.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/video/VideoPlayer.h"
#include "framework/AudioController.h"
#include "framework/GameConfigs.h"
#include "framework/MyImageLoader.h"
#include "framework/StringFormat.h"
#include "frontend/CanvasSafeArea.h"
#include "frontend/MainMenuAnimator.h"
#include "frontend/MainMenuLogoLocalizer.h"
#include "frontend/MainMenuScene.h"
#include "frontend/RegionControlsAndLeaders.h"
#include "frontend/RegionNewsAndCredits.h"
#include "frontend/RegionSettings.h"
#include "frontend/RegionStart.h"
#include "frontend/RegionSubscription.h"
#include "frontend/SlideShowController.h"
#include "scenes/AccountTemplates.h"
#include "scenes/AppManagers.h"
#include "scenes/ControlsTemplates.h"
#include "scenes/CrossPromoTemplates.h"
#include "scenes/FrameworkManagers.h"
#include "scenes/SaveLoadTemplates.h"
#include "scenes/SettingsTemplates.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vector2;
using kit::Child;

// The right panel's width, which the banner's margin also uses on screens without a cut-out.
constexpr float kPanelWidth = 280;
// At 0.78 alpha the panel lets the background clip show through, while the buttons on it are
// nearly opaque at 0.96 so their labels stay readable.
constexpr engine::Color kSidePanel{0.05f, 0.06f, 0.1f, 0.78f};
constexpr engine::Color kSideButton{0.16f, 0.19f, 0.28f, 0.96f};
constexpr engine::Color kAccent{0.36f, 0.62f, 1, 1};
constexpr engine::Color kBadge{0.9f, 0.2f, 0.2f, 1};
// Longer than the intro's last key at 1.0 s, so that key is passed before the clip ends. If this
// drops below 1.0, EnableSlideShow is no longer reached.
constexpr float kIntroSeconds = 1.4f;

// The title's colour: the same as its cover's.
engine::Color TitleColour() {
    // Read once while the panel is built, so a later change of index does not recolour an existing
    // start button. An index other than 1 or 2 gets the kit's standard button colour.
    switch (GameConfigs::indexGame()) {
        case 1:
            return {0.78f, 0.26f, 0.18f, 1};
        case 2:
            return {0.18f, 0.62f, 0.36f, 1};
        default:
            return kit::kButton;
    }
}

// The background: the title's clip over the whole screen, looping, started by the slide show.
SlideShowController* BuildBackground(GameObject& root) {
    GameObject* back = Child(root, "Background", {0, 0}, {1, 1});
    auto* plate = back->AddComponent<engine::Image>();
    // The dark plate lies under the video image and fills the screen while the clip has no picture
    // to show. Neither image is a raycast target, so pointer hits are left to the controls.
    plate->color = {0.04f, 0.05f, 0.09f, 1};
    plate->raycastTarget = false;
    GameObject* clip = Child(*back, "Video", {0, 0}, {1, 1});
    auto* image = clip->AddComponent<engine::Image>();
    image->raycastTarget = false;
    auto* video = clip->AddComponent<engine::VideoPlayer>();
    video->target = image;
    video->isLooping = true;
    auto* slideShow = back->AddComponent<SlideShowController>();
    slideShow->_videoController = video;
    // Puts the background ahead of whatever the root already holds, so the siblings after it are
    // drawn over it.
    back->SetAsFirstSibling();
    return slideShow;
}

// A button of the right panel: a dark plate, an accent strip at its left edge, its label.
kit::BuiltButton SideButton(GameObject& parent, const std::string& name, float y,
                            const std::string& key, Vector2 anchor = {0.5f, 1},
                            Vector2 size = {232, 76}, int fontSize = 26) {
    kit::BuiltButton b = kit::MakeButton(parent, name, anchor, {0, y}, size, key, fontSize);
    b.image->color = kSideButton;
    // The strip takes its height from the size argument, so it fits both the 76 high menu buttons
    // and the 60 high newsletter button. Centred 4 in and 8 wide, it covers the first 8 units from
    // the left edge.
    kit::Picture(*b.object, "Accent", {0, 0.5f}, {4, 0}, {8, size.y}, kAccent);
    kit::FrameBars(*b.object, 2, {1, 1, 1, 0.18f});
    return b;
}

// A region's object under the right panel (the region component goes on it).
GameObject* RegionObject(GameObject& panel, const std::string& name) {
    // Stretched over the whole panel, so an offset given to a button inside a region is measured
    // from the panel's own edges. That is why buttons in separate regions can be stacked with
    // -150, -250 and -350: 100 apart and 76 high, they leave gaps of 24.
    return Child(panel, name, {0, 0}, {1, 1});
}

void BuildRightPanel(GameObject& root, MainMenuScene& menu) {
    // Anchored to the full height of the right edge. The centre sits half a width inside, so the
    // panel covers exactly the last 280 units.
    GameObject* panel =
        Child(root, "PanelRight", {1, 0}, {1, 1}, {-kPanelWidth / 2, 0}, {kPanelWidth, 0});
    auto* plate = panel->AddComponent<engine::Image>();
    plate->color = kSidePanel;
    plate->raycastTarget = false;
    auto* edge =
        Child(*panel, "Edge", {0, 0}, {0, 1}, {1, 0}, {2, 0})->AddComponent<engine::Image>();
    edge->color = {1, 1, 1, 0.12f};
    edge->raycastTarget = false;

    // Settings, controls and news from the top down; the newsletter at the foot.
    GameObject* settingsRegion = RegionObject(*panel, "RegionSettings");
    kit::BuiltButton settingsButton =
        SideButton(*settingsRegion, "ButtonSettings", -150, "_SETTINGS_TITLE");
    auto* settings = settingsRegion->AddComponent<RegionSettings>();
    settings->_btnRectTransform = settingsButton.object;
    settings->_labelSettings = settingsButton.label;
    settings->_prefabSetting = SettingsTemplates::Settings();
    menu._regionSettings = settings;
    kit::OnClick(settingsButton.button, &menu, &MainMenuScene::OnBtnSettingsClicked);

    // The controls region labels its button itself; its leaderboard icon stays hidden.
    GameObject* controlsRegion = RegionObject(*panel, "RegionControlsAndLeaders");
    kit::BuiltButton controlsButton =
        SideButton(*controlsRegion, "ButtonControls", -250, "_MAIN_MENU_CONTROLS");
    auto* controls = controlsRegion->AddComponent<RegionControlsAndLeaders>();
    controls->_btnRectTransform = controlsButton.object;
    controls->_btnHighScore = controlsButton.button;
    controls->_labelLeaderboard = controlsButton.label;
    controls->_leaderboardIcon =
        kit::Picture(*controlsButton.object, "Icon", {0, 0.5f}, {36, 0}, {36, 36}, kit::kText);
    controls->_prefabDialogControl = ControlsTemplates::Controls();
    controls->_prefabDialogControllerMapping = ControlsTemplates::ControllerMapping();
    controls->_prefabLeaderBoard = AccountTemplates::LeaderBoards();
    menu._regionControlsAndLeaders = controls;
    // The same button also fills the region's high-score and leaderboard fields, and its click
    // goes to OnBtnSocialClicked although its text key is the one for the controls.
    kit::OnClick(controlsButton.button, &menu, &MainMenuScene::OnBtnSocialClicked);

    GameObject* newsRegion = RegionObject(*panel, "RegionNewsAndCredits");
    kit::BuiltButton newsButton = SideButton(*newsRegion, "ButtonNews", -350, "_MAIN_MENU_NEWS");
    // The badge overhangs the button's top right corner. Its centre is 18 inside the edge and half
    // its width is 37, so 19 stick out, which fits the 24 left between the 232 wide button and the
    // panel's edge.
    engine::Image* badge =
        kit::Picture(*newsButton.object, "AlertNews", {1, 1}, {-18, -10}, {74, 28}, kBadge);
    kit::LocalizedLabel(*Child(*badge->gameObject(), "Label", {0, 0}, {1, 1}), 16,
                        engine::TextAnchor::MiddleCenter, "_MAIN_MENU_NEW_BADGE");
    // Starts hidden, and its label goes with it as a child. The region receives the object through
    // _alertNews and can show it from there.
    badge->gameObject()->SetActive(false);
    auto* news = newsRegion->AddComponent<RegionNewsAndCredits>();
    news->_btnRectTransform = newsButton.object;
    news->_alertNews = badge->gameObject();
    news->_labelNews = newsButton.label;
    news->_prefabDialogCredits = SettingsTemplates::Credits();
    menu._regionNewsAndCredits = news;
    kit::OnClick(newsButton.button, &menu, &MainMenuScene::OnBtnNewsClicked);

    GameObject* signUpRegion = RegionObject(*panel, "RegionSubscription");
    // The newsletter at the foot of the panel, apart from the menu's own buttons.
    kit::BuiltButton signUp = SideButton(*signUpRegion, "ButtonSignUp", 64, "_MAIN_MENU_NEWSLETTER",
                                         {0.5f, 0}, {232, 60}, 22);
    auto* subscription = signUpRegion->AddComponent<RegionSubscription>();
    subscription->_btnSignUp = signUp.object;
    menu._regionSubscription = subscription;
    // A lambda is used here because the handler takes a string, which a plain click cannot supply;
    // it passes an empty one.
    kit::OnClick(signUp.button, &menu, [](MainMenuScene& m) { m.OnBtnSignUpPressed(""); });
}

// The logo with its intro: it grows into place and fades in, the key frames calling the
// animator's sounds, and at the end the animator's EnableSlideShow.
void BuildLogo(GameObject& panel, MainMenuScene& menu, SlideShowController* slideShow) {
    GameObject* logo = Child(panel, "Logo", {0.5f, 1}, {0.5f, 1}, {0, -150}, {720, 200});
    auto* image = logo->AddComponent<engine::Image>();
    image->preserveAspect = true;
    image->raycastTarget = false;
    auto* loader = logo->AddComponent<MyImageLoader>();
    loader->image = image;
    loader->m_NeedCall = true;
    // The localizer works through the loader, and the loader through the image, so the three are
    // created in the reverse of that order.
    logo->AddComponent<MainMenuLogoLocalizer>()->mainMenuLogo = loader;

    auto* animator = logo->AddComponent<MainMenuAnimator>();
    animator->_mainMenu = &menu;
    animator->_slideShow = slideShow;
    animator->_flySfx = engine::AudioClip::Load("Sounds/sfx_pop");
    animator->_stMapSfx = engine::AudioClip::Load("Sounds/sfx_open");
    animator->_hoodUpSfx = engine::AudioClip::Load("Sounds/sfx_select");
    menu._mainMenuAnimator = animator;

    engine::AnimationClip intro;
    intro.length = kIntroSeconds;
    // The time of the previous sample lives behind a shared pointer, so copies of this function
    // share it and the const call can still update it. It starts at -1, before any key.
    intro.sample = [keyed = std::make_shared<float>(-1.0f)](GameObject& obj, float t) {
        // Growth and fade share one ramp over the first half second: at t = 0.25 grow is 0.5,
        // giving scale 0.8 and alpha 0.5. From 0.5 s on, both stay at 1.
        const float grow = t < 0.5f ? t / 0.5f : 1.0f;
        const float s = 0.6f + 0.4f * grow;
        obj.rect().localScale = {s, s, 1};
        if (auto* img = obj.GetComponent<engine::Image>()) img->color = {1, 1, 1, grow};
        auto* a = obj.GetComponent<MainMenuAnimator>();
        const float last = *keyed;
        *keyed = t;
        // The time is stored before this test, so when the clip starts again at 0 after ending at
        // 1.4, that sample only rewinds the stored time and the keys can fire again. A repeated
        // time fires nothing.
        if (!a || t <= last) return;
        // A key fires on the one sample that steps over it, however uneven the frames: going from
        // 0.38 to 0.42 fires 0.4 once. A long frame from 0.3 to 0.8 fires both 0.4 and 0.7, in
        // that order.
        auto crossed = [&](float k) { return last < k && t >= k; };
        if (crossed(0.05f)) a->PlayFlySfx();
        if (crossed(0.4f)) a->PlayStMapSfx();
        if (crossed(0.7f)) a->PlayHoodUpSfx();
        if (crossed(1.0f)) a->EnableSlideShow();
    };
    auto* states = logo->AddComponent<engine::Animator>();
    states->AddState("Intro", std::move(intro));
    // Closes the loop: the slide show gets the Animator that holds "Intro", and the logo's
    // MainMenuAnimator already holds the slide show.
    if (slideShow) slideShow->_mainMenuFadeInAnimator = states;
}

GameObject* BuildLeftPanel(GameObject& root, MainMenuScene& menu, SlideShowController* slideShow) {
    GameObject* panel = Child(root, "PanelLeft", {0, 0}, {1, 1});
    // Stretched over the root, then narrowed by the right panel's width and shifted left by half
    // of it. On a root 1280 wide it is 1000 wide with its centre at 500, so it ends where the
    // right panel begins.
    panel->rect().sizeDelta = {-kPanelWidth, 0};
    panel->rect().anchoredPosition = {-kPanelWidth / 2, 0};

    // The start button first: the controller's default button.
    GameObject* startRegion = Child(*panel, "RegionStart", {0, 0}, {1, 1});
    kit::BuiltButton start = kit::MakeButton(*startRegion, "ButtonStart", {0.5f, 0.5f}, {0, -60},
                                             {360, 96}, "_MAIN_MENU_START", 40);
    start.image->color = TitleColour();
    start.label->fontStyle = engine::FontStyle::Bold;
    kit::FrameBars(*start.object, 4, {1, 1, 1, 0.85f});
    auto* region = startRegion->AddComponent<RegionStart>();
    region->SetMainMenu(&menu);
    region->_btnRectTransform = start.object;
    region->prefabStartGame = SaveLoadTemplates::StartDialog();
    menu._regionStart = region;
    kit::OnClick(start.button, &menu, &MainMenuScene::OnBtnStartClicked);

    BuildLogo(*panel, menu, slideShow);

    // Where the cross-promotion strip goes.
    // Three 2:1 tiles of 280 fit the panel; each is 170 high with its caption. The logo
    // stays where it is when the strip hides (nothing beside it to take the room).
    GameObject* promo = Child(*panel, "CrossPromo", {0, 0}, {1, 0}, {0, 105}, {-80, 185});
    // Three tiles of 280 take 840 of the strip's width. At 2:1 each picture is 140 high, which
    // leaves 30 of the 170 for the caption and 15 of the strip's 185 to spare.
    menu._crossPromoPane = CrossPromoTemplates::AttachStrip(*promo, nullptr, 280);
    return panel;
}

void BuildBackButton(GameObject& root, MainMenuScene& menu) {
    kit::BuiltButton back =
        kit::MakeButton(root, "ButtonBack", {0, 1}, {86, -50}, {140, 60}, "_MAIN_MENU_BACK", 24);
    back.image->color = kSideButton;
    kit::FrameBars(*back.object, 2, {1, 1, 1, 0.25f});
    kit::OnClick(back.button, &menu, &MainMenuScene::OnBackButtonPressed);
    // Hidden only after its click is wired. The menu gets the whole object, so it can switch the
    // button on when it is needed.
    back.object->SetActive(false);
    menu._btnBack = back.object;
}

}  // namespace

void BuildMainMenuScene(engine::Scene&) {
    BuildAppManagers();
    MainMenuScene* menu = BuildScreenCanvas<MainMenuScene>();
    // Without a menu component there is nothing to attach to, so the scene is left with just the
    // managers.
    if (!menu) return;
    GameObject& root = *menu->gameObject();
    root.AddComponent<SceneMusic>()->clip = engine::AudioClip::Load("Sounds/music_menu");
    menu->_prefabSaveLoad = SaveLoadTemplates::SlotDialog();

    // The search finds only an input module that exists by now. With no current world, _uiControls
    // keeps its initial value.
    if (auto* world = engine::World::Current())
        menu->_uiControls = world->FindObjectOfType<engine::UIInputModule>();

    SlideShowController* slideShow = BuildBackground(root);
    GameObject* left = BuildLeftPanel(root, *menu, slideShow);
    BuildRightPanel(root, *menu);
    BuildBackButton(root, *menu);
    // The side panels around a display cut-out, and the banner's right margin.
    auto* safeArea = root.AddComponent<CanvasSafeArea>();
    safeArea->_panelLeft = left;
    // BuildRightPanel returns nothing, so the panel is looked up by name; this string must match
    // the one used there.
    safeArea->_panelRight = root.Find("PanelRight");
    safeArea->_mainMenu = menu;
    menu->_canvasSafeArea = safeArea;
}

}  // namespace scenes
