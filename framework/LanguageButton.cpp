#include "framework/LanguageButton.h"

#include "frontend/DialogSelectGameVersion.h"

void LanguageButton::OnButtonPressed() {
    if (dialogGameVersion) dialogGameVersion->OnLanguageSelected(index);
}
