/*
 * Picks the logo once, at start: index 0 gives "Logo/logo1". The path is set before Refresh.
 */
#include "frontend/MainMenuLogoLocalizer.h"

#include "framework/GameConfigs.h"
#include "framework/MyImageLoader.h"
#include "framework/StringFormat.h"

void MainMenuLogoLocalizer::Start() {
    if (!mainMenuLogo) return;
    mainMenuLogo->m_Path = StringFormat("Logo/logo{0}", GameConfigs::indexGame() + 1);
    mainMenuLogo->Refresh();
}
