/*
 * Fills the input layer's hooks with lambdas that look up the object they need on each call
 * instead of capturing it. The hooks can thus be set before those objects exist, and while one is
 * absent they give false, 0, no sound or an empty list.
 */
#include "framework/InputWiring.h"

#include "framework/AudioController.h"
#include "framework/GameManager.h"
#include "framework/GameSettings.h"
#include "framework/MyImageController.h"
#include "input/InputSeams.h"

void WireInputHooks() {
    InputHooks::soundEnabled = [] {
        auto* gm = GameManager::instance();
        return gm && gm->SOUND_ENABLE();
    };
    InputHooks::playSelectSound = [] {
        if (auto* audio = AudioController::instance()) audio->PlaySfx(SFX_ID::SELECT);
    };
    InputHooks::playMode = [] {
        auto* gm = GameManager::instance();
        return gm ? static_cast<int>(gm->ModePlay()) : 0;
    };
    InputHooks::saveInputSettings = [](const std::vector<std::pair<std::string, int>>& entries) {
        // Entries are merged into Data, so keys missing from the list keep their values and are
        // saved again too.
        for (const auto& [key, value] : entries) GameSettings::Data.Set(key, value);
        GameSettings::SaveSettings();
    };
    InputHooks::controllerSprites = [](ControllerSpriteList list) {
        std::vector<std::shared_ptr<engine::Sprite>> none;
        auto* images = MyImageController::Instance();
        if (!images) return none;
        switch (list) {
            case ControllerSpriteList::Modern: return images->m_ListSpriteModern;
            case ControllerSpriteList::Arcade: return images->m_ListSpriteArcade;
            case ControllerSpriteList::Joy: return images->m_ListSpriteJoy;
        }
        return none;
    };
}
