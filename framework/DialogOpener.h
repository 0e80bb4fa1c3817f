#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"

class BaseGameDialog;

// Creates dialogs from their templates on the current scene. Refuses (opening nothing) while
// there is no scene switcher or current scene, or the current scene has not finished loading.
class DialogOpener : public engine::Component {
public:
    // The template to open next and its data; may be preset in the scene.
    engine::Prefab dialogTemplate;
    std::string dialogData;

    // Copies the template at zero scale and calls its OnOpen with dialogData; the dialog, or
    // null when nothing opened.
    virtual BaseGameDialog* OpenDialog();
    virtual BaseGameDialog* OpenDialog(const engine::Prefab& customTemplate,
                                       const std::string& customData);
    // The same, with `prepare` run on the new dialog before it wakes: how an opener hands a
    // dialog the callbacks it needs from the opener's side.
    BaseGameDialog* OpenDialog(const engine::Prefab& customTemplate, const std::string& customData,
                               const std::function<void(BaseGameDialog&)>& prepare);

private:
    BaseGameDialog* Open(const std::function<void(BaseGameDialog&)>& prepare);
};
