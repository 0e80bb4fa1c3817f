#pragma once

// The cross-promotion's start-up flags, read by the splash screen and the main menu.
class CrossPromoManager {
public:
    // Raised once every cross-promotion frame is cached; nothing raises it in this build yet,
    // so an online splash waits its full time for it.
    static inline bool completedCreateGif = false;
};
