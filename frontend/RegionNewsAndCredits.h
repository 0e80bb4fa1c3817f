#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

// The main menu's news region: the news button with its "new" badge.
class RegionNewsAndCredits : public engine::Component {
public:
    engine::Ref<engine::GameObject> _btnRectTransform;
    // The badge.
    engine::Ref<engine::GameObject> _alertNews;
    engine::Ref<engine::Text> _labelNews;
    // A credits dialog; never opened here (the credits open from the information dialog).
    engine::Prefab _prefabDialogCredits;

    engine::GameObject* btnRectTransform() const { return _btnRectTransform.get(); }

    // Shows the badge exactly while there is unread news.
    void RefreshAlert();
    // Opens the news page in the browser: in TOUCH mode at once, in HANDHELD mode on the
    // release of Submit. Marks the news read.
    void OnBtnNewsClicked();

private:
    engine::Routine OpenURL();
};
