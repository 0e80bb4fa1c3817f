/*
 * Fills the input layer's hooks and listens to two framework events. Hooks are plain assignments
 * that a second call overwrites, while listeners would add up and are therefore removed by their
 * stored id first. The hooks that need a manager look it up when they are called, so the wiring
 * can run before the managers exist.
 */
#include "app/InputWiring.h"

#include "engine/core/Event.h"
#include "framework/AudioController.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameManager.h"
#include "framework/GameSettings.h"
#include "framework/MyImageController.h"
#include "input/ActiveController.h"
#include "input/InputSeams.h"
#include "input/TouchControlManager.h"

namespace {
engine::Event<BaseGameDialog*>::Id g_dialogOpened = 0;
engine::Event<>::Id g_appOpened = 0;
}  // namespace

void WireInputHooks() {
    // A dialog takes the screen from the touch controls.
    FrameworkEvents::dialogOpened.RemoveListener(g_dialogOpened);
    g_dialogOpened = FrameworkEvents::dialogOpened.AddListener([](BaseGameDialog*) {
        TouchControlManager::SetControlEnabled(false);
        TouchControlManager::SetCanShowControl(false);
    });
    FrameworkEvents::appOpened.RemoveListener(g_appOpened);
    g_appOpened =
        FrameworkEvents::appOpened.AddListener([] { ActiveController::LoadMappingData(false); });

    InputHooks::soundEnabled = [] {
        auto* gm = GameManager::instance();
        return gm && gm->SOUND_ENABLE();
    };
    InputHooks::playSelectSound = [] {
        if (auto* audio = AudioController::instance()) audio->PlaySfx(SFX_ID::SELECT);
    };
    InputHooks::playMode = [] {
        auto* gm = GameManager::instance();
        // Without a GameManager the mode is reported as 0.
        return gm ? static_cast<int>(gm->ModePlay()) : 0;
    };
    InputHooks::saveInputSettings = [](const std::vector<std::pair<std::string, int>>& entries) {
        // All entries are set before the one save, so a batch is written together.
        for (const auto& [key, value] : entries) GameSettings::Data.Set(key, value);
        GameSettings::SaveSettings();
    };
    InputHooks::controllerSprites = [](ControllerSpriteList list) {
        // The lambda states no return type, so its returns must all have this vector type. The
        // empty list also answers a missing image cache or a value outside the three cases.
        std::vector<std::shared_ptr<engine::Sprite>> none;
        auto* images = MyImageController::Instance();
        if (!images) return none;
        switch (list) {
            case ControllerSpriteList::Modern:
                return images->m_ListSpriteModern;
            case ControllerSpriteList::Arcade:
                return images->m_ListSpriteArcade;
            case ControllerSpriteList::Joy:
                return images->m_ListSpriteJoy;
        }
        return none;
    };
}
