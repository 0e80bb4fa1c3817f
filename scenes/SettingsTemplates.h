#pragma once

#include "engine/core/Prefab.h"

namespace scenes {

// The settings family of dialogs as a scene author lays them out (child names in quotes).
struct SettingsTemplates {
    // DialogSettings: "Title", the list "Scroll" whose "Buttons" group holds one button per
    // SettingsType value in the enumeration's order, and "ButtonClose".
    static engine::Prefab Settings();
    // DialogInformation: the legal lines and the privacy, terms and credits buttons.
    static engine::Prefab Information();
    // DialogCredit: the credits list, scrolled slowly from top to bottom.
    static engine::Prefab Credits();
    // DialogSubmenu: the links menu (no code opens it).
    static engine::Prefab Submenu();
    // DialogLogin: the platform sign-in buttons (no code opens it).
    static engine::Prefab Login();
    // DialogSendMessage: the message form (no code opens it).
    static engine::Prefab SendMessage();
};

}  // namespace scenes
