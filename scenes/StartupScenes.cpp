/*
 * Builds the object trees of the logo, splash and game-chooser scenes, and the templates for a
 * cover and for the version dialog. Each scene builder makes its root first, returns early when
 * there is none, then adds children and stores references to them in the fields of the screen's
 * component. The splash and chooser builders call BuildAppManagers before they make their screen;
 * the logo builder does not. The templates pair a name with a function that fills the root it is
 * given, so no object is created until that function runs.
 */
#include "scenes/StartupScenes.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/video/VideoPlayer.h"
#include "framework/LanguageButton.h"
#include "framework/MyImageLoader.h"
#include "frontend/ChooseGameScene.h"
#include "frontend/DialogSelectGameVersion.h"
#include "frontend/LogoTolvo.h"
#include "frontend/SplashScene.h"
#include "scenes/FrameworkManagers.h"
#include "scenes/MainMenu.h"
#include "scenes/TemplateKit.h"

namespace scenes {

using engine::GameObject;
using kit::Child;

void BuildLogoScene(engine::Scene&) {
    GameObject* root = GameObject::Create("Canvas");
    if (!root) return;
    root->AddComponent<engine::Canvas>();
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    // Black is created before Video, which leaves it behind the picture. The picture keeps its
    // aspect ratio, so on a screen shaped differently from the clip this black shows in the bars.
    Child(*root, "Black", {0, 0}, {1, 1})->AddComponent<engine::Image>()->color = {0, 0, 0, 1};
    GameObject* video = Child(*root, "Video", {0, 0}, {1, 1});
    auto* picture = video->AddComponent<engine::Image>();
    picture->preserveAspect = true;
    auto* player = video->AddComponent<engine::VideoPlayer>();
    player->url = kLogoClip;
    player->target = engine::Ref<engine::Image>(picture);
    GameObject* log = Child(*root, "ShowLog", {0, 0}, {1, 0.3f});
    auto* logo = root->AddComponent<LogoTolvo>();
    logo->_videoPlayer = engine::Ref<engine::VideoPlayer>(player);
    logo->_gobjShowLog = engine::Ref<GameObject>(log);
}

void BuildSplashScene(engine::Scene&) {
    BuildAppManagers();
    SplashScene* splash = BuildScreenCanvas<SplashScene>();
    if (!splash) return;
    GameObject& root = *splash->gameObject();
    GameObject* backdrop = Child(root, "Backdrop", {0, 0}, {1, 1});
    backdrop->AddComponent<engine::Image>()->color = {0.06f, 0.05f, 0.1f, 1};
    // First place among the siblings puts the backdrop behind whatever the root already holds;
    // left in last place, this opaque full-screen image would cover it.
    backdrop->SetAsFirstSibling();
    kit::LocalizedLabel(*Child(root, "Title", {0, 0.5f}, {1, 0.5f}, {0, 60}, {0, 120}), 64,
                        engine::TextAnchor::MiddleCenter, "_MAIN_MENU_TITLE");

    GameObject* bar = Child(root, "Slider", {0.5f, 0.2f}, {0.5f, 0.2f}, {0, 0}, {720, 24});
    bar->AddComponent<engine::Image>()->color = {0.18f, 0.2f, 0.28f, 1};
    // Eight units smaller than the bar both ways, so a border of 4 stays visible on each side: 712
    // x 16 inside 720 x 24.
    GameObject* area = Child(*bar, "Fill Area", {0, 0}, {1, 1}, {0, 0}, {-8, -8});
    GameObject* fill = Child(*area, "Fill", {0, 0}, {0, 1});
    fill->AddComponent<engine::Image>()->color = {0.95f, 0.62f, 0.2f, 1};
    auto* slider = bar->AddComponent<engine::Slider>();
    slider->fillRect = engine::Ref<GameObject>(fill);
    // The bar only reports progress, so the player cannot drag it. Setting the starting 0 without
    // notifying keeps value listeners from running while the scene is still being built.
    slider->SetInteractable(false);
    slider->SetValueWithoutNotify(0);
    splash->_slider = engine::Ref<engine::Slider>(slider);
}

engine::Prefab CoverTemplate() {
    return {"Cover", [](GameObject& root) {
                root.rect().sizeDelta = {330, 440};
                auto* picture = root.AddComponent<engine::Image>();
                picture->preserveAspect = true;
                auto* button = root.AddComponent<engine::Button>();
                button->targetGraphic = engine::Ref<engine::Graphic>(picture);
                auto* loader = root.AddComponent<MyImageLoader>();
                loader->image = engine::Ref<engine::Image>(picture);
                loader->m_NeedCall = true;
            }};
}

void BuildChooseGameScene(engine::Scene&) {
    BuildAppManagers();
    ChooseGameScene* chooser = BuildScreenCanvas<ChooseGameScene>();
    if (!chooser) return;
    GameObject& root = *chooser->gameObject();
    GameObject* backdrop = Child(root, "Backdrop", {0, 0}, {1, 1});
    backdrop->AddComponent<engine::Image>()->color = {0.08f, 0.09f, 0.13f, 1};
    backdrop->SetAsFirstSibling();
    kit::LocalizedLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -80}, {0, 100}), 52,
                        engine::TextAnchor::MiddleCenter, "_MAIN_MENU_TITLE");
    // On a root 720 high the view is 460 high and its centre lies 40 below the middle, so it
    // starts 170 from the top and ends 90 above the bottom. The title ends 130 from the top, and a
    // cover of 440 fits with 10 to spare above and below.
    GameObject* view = Child(root, "Covers", {0, 0}, {1, 1}, {0, -40}, {-80, -260});
    GameObject* content = Child(*view, "Content", {0, 0}, {1, 1});
    auto* grid = content->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {330, 440};
    grid->spacing = {40, 0};
    grid->childAlignment = engine::TextAnchor::MiddleCenter;
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->content = engine::Ref<GameObject>(content);
    scroll->vertical = false;
    // The chooser receives the cover as a template together with the empty grid; this function
    // creates no cover itself.
    chooser->_prefabCoverGame = CoverTemplate();
    chooser->_coverContent = engine::Ref<GameObject>(content);
    chooser->_scrollRect = engine::Ref<engine::ScrollRect>(scroll);
}

engine::Prefab VersionButtonTemplate() {
    return {"VersionButton", [](GameObject& root) {
                root.rect().sizeDelta = {420, 64};
                auto* face = root.AddComponent<engine::Image>();
                face->color = kit::kRow;
                auto* button = root.AddComponent<engine::Button>();
                button->targetGraphic = engine::Ref<engine::Graphic>(face);
                // The offset of -20 and width of -120 give insets of 40 on the left and 80 on the
                // right. The tick covers 16 to 64 from the right edge, so a long label stops 16
                // short of it.
                kit::Label(*Child(root, "Label", {0, 0}, {1, 1}, {-20, 0}, {-120, 0}), 28,
                           engine::TextAnchor::MiddleLeft);
                GameObject* tick = Child(root, "Tick", {1, 0.5f}, {1, 0.5f}, {-40, 0}, {48, 48});
                kit::Label(*tick, 36, engine::TextAnchor::MiddleCenter, "\u2713")->color = {
                    0.35f, 0.85f, 0.45f, 1};
                auto* row = root.AddComponent<LanguageButton>();
                row->tick = engine::Ref<GameObject>(tick);
                kit::OnClick(button, row, &LanguageButton::OnButtonPressed);
            }};
}

engine::Prefab VersionDialogTemplate() {
    return {"DialogSelectGameVersion", [](GameObject& root) {
                kit::Panel(root, {560, 520});
                auto* dialog = root.AddComponent<DialogSelectGameVersion>();
                kit::UpperCaseLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -48}, {-160, 56}), 32,
                                    engine::TextAnchor::MiddleCenter, "_DIALOG_TITLE_GAME_VERSION");
                // Inside the 560 x 520 panel this leaves 420 x 300, exactly one cell wide. Four
                // rows need 4 * 64 + 3 * 12 = 292 and fit; a fifth would run past the column,
                // towards the Done button.
                GameObject* column = Child(root, "Versions", {0, 0}, {1, 1}, {0, 10}, {-140, -220});
                auto* grid = column->AddComponent<engine::GridLayoutGroup>();
                grid->cellSize = {420, 64};
                grid->spacing = {0, 12};
                grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
                grid->constraintCount = 1;
                grid->childAlignment = engine::TextAnchor::UpperCenter;
                kit::BuiltButton close =
                    kit::MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X");
                kit::BuiltButton done = kit::MakeButton(root, "ButtonDone", {0.5f, 0}, {0, 60},
                                                        {260, 72}, "_DIALOG_BUTTON_DONE", 28);
                dialog->templateBtn = VersionButtonTemplate();
                dialog->container = engine::Ref<GameObject>(column);
                dialog->closeButton = engine::Ref<engine::Button>(close.button);
                dialog->doneButton = engine::Ref<engine::Button>(done.button);
                // OnCloseClicked takes the action name as an argument, so a lambda supplies it;
                // OnBtnDonePressed needs none and is bound directly.
                kit::OnClick(close.button, dialog, [](DialogSelectGameVersion& d) {
                    d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
                });
                kit::OnClick(done.button, dialog, &DialogSelectGameVersion::OnBtnDonePressed);
            }};
}

}  // namespace scenes
