#pragma once

// What the play scene reports to the online game.
enum class MenuEvent {
    ON_ENTER_PAUSE_MENU = 0,
    ON_EXIT_PAUSE_MENU = 1,
    ON_ENTER_BACKGROUND = 2,
    ON_ENTER_FOREGROUND = 3,
    ON_BACK_TO_MAINMENU = 4,
};
