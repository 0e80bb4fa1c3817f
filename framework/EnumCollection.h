#pragma once

#include <cstdint>

// Shared enumerations of the settings dialogs and the push topics.
class EnumCollection {
public:
    // The buttons of the settings dialog and of the pause menu's settings list, by child index.
    enum class SettingsType : int32_t {
        GameCenter = 0,
        GooglePlus = 1,
        Invite = 2,
        CloudSave = 3,
        ChangeAge = 5,
        TolvoShop = 6,
        Music = 7,
        GraphicFilter = 8,
        GraphicSetting = 9,
        ControlSettings = 10,
        GameVersion = 11,
        Notification = 12,
        Information = 13,
        ZendeskHelpCenter = 14,
        SendMessage = 15,
        InterestBasedAds = 16,
        DeleteAllData = 17,
    };
    // Push topics; the member's name is the topic's name.
    enum class SubscribedTopic : int32_t {
        Under_13 = 0,
        Equal_Or_Greater_Than_13 = 1,
        App_Version = 4
    };
};
