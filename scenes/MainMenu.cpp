#include "scenes/MainMenu.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "framework/AudioController.h"
#include "framework/GameConfigs.h"
#include "frontend/MainMenuScene.h"
#include "frontend/RegionStart.h"
#include "scenes/AppManagers.h"
#include "scenes/CrossPromoTemplates.h"
#include "scenes/FrameworkManagers.h"
#include "scenes/SaveLoadTemplates.h"
#include "scenes/TemplateKit.h"

namespace scenes {

void BuildMainMenuScene(engine::Scene&) {
    BuildAppManagers();
    MainMenuScene* menu = BuildScreenCanvas<MainMenuScene>();
    if (!menu) return;
    engine::GameObject& root = *menu->gameObject();
    auto* region = root.AddComponent<RegionStart>();
    region->mainMenu = menu;
    region->dialogStartGameTemplate = SaveLoadTemplates::StartDialog();
    menu->_regionStart = region;
    root.AddComponent<SceneMusic>()->clip = engine::AudioClip::Load("Sounds/music_menu");

    kit::LocalizedLabel(*kit::Child(root, "Title", {0, 1}, {1, 1}, {0, -120}, {0, 120}), 64,
                        engine::TextAnchor::MiddleCenter, "_MAIN_MENU_TITLE");
    kit::BuiltButton start = kit::MakeButton(root, "ButtonStart", {0.5f, 0.5f}, {0, -60},
                                             {420, 100}, "_MAIN_MENU_START");
    kit::OnClick(start.button, region, [](RegionStart& r) { r.OnStartButtonClicked(); });
    // The studio's other games along the bottom.
    engine::GameObject* promo =
        kit::Child(root, "CrossPromo", {0, 0}, {1, 0}, {0, 125}, {-80, 210});
    CrossPromoTemplates::AttachStrip(*promo, nullptr);
    GameConfigs::isLoadedLogo = true;  // this menu has no intro animation
}

}  // namespace scenes
