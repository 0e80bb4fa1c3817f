#pragma once

// The main menu's cross-promotion strip. Its flag is raised once the strip has started all its
// tiles; the main menu's silent sign-in waits for it. Nothing raises it in this build yet.
class CrossPromoPane {
public:
    static inline bool isLoadedCrossPromo = false;
};
