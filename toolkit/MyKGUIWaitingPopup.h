#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "toolkit/MyKGUIManager.h"

namespace MyClasses {

// The kit's one waiting overlay: its root "WaitingPopup" under "CanvasOnTop" and, under the
// root's child "Types", one busy animation per MyKGUIManager::EWaitingPopupID name. Shown and
// hidden through the manager; it stays until hidden.
class MyKGUIWaitingPopup {
public:
    engine::GameObject* Root() const { return mRoot.get(); }
    void SetRoot(engine::GameObject* root) { mRoot = root; }

    // Shows the overlay with the animation of that id (all hidden for an id without one).
    void Show(MyKGUIManager::EWaitingPopupID id);
    void Hide();
    // The structure built when no template exists: a dim "Dim" and "Types" with an inactive
    // child per id.
    void FakeStructure();

private:
    engine::Ref<engine::GameObject> mRoot;
};

}  // namespace MyClasses
