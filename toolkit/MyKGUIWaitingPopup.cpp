/*
 * Show picks one child of "Types" by comparing its name with the id's text, then activates the
 * root. Hide deactivates the root alone, so the picked child stays picked until the next Show.
 */
#include "toolkit/MyKGUIWaitingPopup.h"

#include "engine/ui/Image.h"
#include "framework/MyUtilities.h"

namespace MyClasses {

void MyKGUIWaitingPopup::Show(MyKGUIManager::EWaitingPopupID id) {
    if (!mRoot) return;
    // A root without "Types" is still shown, just with no animation picked.
    if (engine::GameObject* types = MyUtilities::FindChildObject(mRoot.get(), "Types")) {
        const std::string name = MyKGUIManager::ToString(id);
        for (engine::GameObject* child : types->children()) child->SetActive(child->name() == name);
    }
    mRoot->SetActive(true);
}

void MyKGUIWaitingPopup::Hide() {
    if (mRoot) mRoot->SetActive(false);
}

void MyKGUIWaitingPopup::FakeStructure() {
    if (!mRoot) return;
    engine::GameObject* dim = engine::GameObject::Create("Dim", mRoot.get());
    dim->rect().Stretch();
    dim->AddComponent<engine::Image>()->color = {0, 0, 0, 0.6f};
    engine::GameObject* types = engine::GameObject::Create("Types", mRoot.get());
    types->rect().Stretch();
    // The names come from the same ToString that Show compares with; a child named otherwise would
    // never be picked.
    for (auto id : {MyKGUIManager::EWaitingPopupID::ThreeDots,
                    MyKGUIManager::EWaitingPopupID::Circle, MyKGUIManager::EWaitingPopupID::Search})
        engine::GameObject::Create(MyKGUIManager::ToString(id), types)->SetActive(false);
}

}  // namespace MyClasses
