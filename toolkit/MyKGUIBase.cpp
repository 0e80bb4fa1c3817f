/*
 * Carries out the life cycle steps shared by the kit's screens and finds or creates their root
 * objects. A panel or popup picks its canvas and holder at init, and _LookUpRoot leaves the root
 * inactive there until the enter step activates it. Init therefore has to come before enter, which
 * does nothing for a screen without a root. Scenes hold the panels, with the HUD panel kept apart
 * from the list.
 */
#include "toolkit/MyKGUIBase.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "framework/MyUtilities.h"

namespace MyClasses {

// ---------------------------------------------------------------- MyKGUIBase

MyKGUIBase::~MyKGUIBase() {
    // A screen dropped without its exit step leaves its root to the next screen of the same
    // template; only this screen's own listeners go.
    for (auto& a : mListeners) a.removeOwn();
}

void MyKGUIBase::OnKGUIInit() {
    mIsLoaded = true;
}

void MyKGUIBase::OnKGUIEnter() {
    if (mRoot) mRoot->SetActive(true);
}

void MyKGUIBase::OnKGUIDestroy() {
    mIsLoaded = false;
}

void MyKGUIBase::RemoveListeners() {
    for (auto& a : mListeners) a.removeAll();
    // Emptied so that neither the destructor nor a second call goes over the same events again.
    mListeners.clear();
}

engine::GameObject* MyKGUIBase::FindPart(const std::string& name) const {
    return MyUtilities::FindObject(mRoot.get(), name);
}

void MyKGUIBase::_LookUpRoot(engine::GameObject* canvas, const char* canvasName,
                             const char* holderName, bool holderFirst,
                             const std::string& templateFolder) {
    // Only panels ask for the first place, so the flag also tells which class the error lines
    // should name.
    const std::string kind = holderFirst ? "MyKGUIPanel" : "MyKGUIPopup";
    if (!canvas) {
        engine::Log::Error("[" + kind + "] OnKGUIInit: no \"" + canvasName + "\" to place \"" +
                           mTemplateName + "\" in");
        return;
    }
    engine::GameObject* holder = MyUtilities::FindChildObject(canvas, holderName);
    if (!holder) {
        holder = engine::GameObject::Create(holderName);
        if (!holder) return;
        holder->rect().Stretch();
        holder->rect().pivot = {0.5f, 0.5f};
        holder->SetParent(canvas);
        if (holderFirst)
            holder->SetAsFirstSibling();
        else
            holder->SetAsLastSibling();
    }
    // An object of the template's name is reused rather than copied again. This matters for
    // popups, whose init runs anew for each showing and finds the root of the last one here.
    if (engine::GameObject* found = MyUtilities::FindChildObject(holder, mTemplateName)) {
        mRoot = found;
        found->SetActive(false);
        return;
    }
    const std::string path = templateFolder + mTemplateName;
    auto prefab = engine::Prefabs::Load(path);
    if (!prefab) {
        engine::Log::Error("[" + kind + "] OnKGUIInit: missing template \"" + path + "\"");
        // Drops a root left from an earlier init, so the enter step has nothing to activate.
        mRoot.reset();
        return;
    }
    engine::GameObject* copy = engine::Instantiate(*prefab, holder);
    if (!copy) return;
    // The name has to equal the template's, because the next lookup searches the holder for
    // exactly that.
    copy->SetName(mTemplateName);
    copy->rect().SetLocalPosition({0, 0, 0});
    mRoot = copy;
    copy->SetActive(false);
}

// ---------------------------------------------------------------- MyKGUIPanel

void MyKGUIPanel::OnKGUIInit() {
    // Set before the lookup, so the panel counts as loaded even when no manager, canvas or
    // template is found.
    mIsLoaded = true;
    MyKGUIManager* manager = MyKGUIManager::Instance();
    if (!manager) return;
    engine::GameObject* canvas = mIsHUD ? manager->CanvasOnTop() : manager->Canvas();
    _LookUpRoot(canvas, mIsHUD ? "CanvasOnTop" : "Canvas", "Panels", true,
                MyKGUIManager::kPanelsTemplatePath);
}

void MyKGUIPanel::OnKGUIEnter() {
    MyKGUIBase::OnKGUIEnter();
    if (MyKGUIManager* manager = MyKGUIManager::Instance(); manager && !mIsHUD)
        manager->RegisterPanel(this);
}

void MyKGUIPanel::OnKGUIDestroy() {
    mIsLoaded = false;
}

// ---------------------------------------------------------------- MyKGUIPopup

void MyKGUIPopup::OnKGUIInit() {
    mIsLoaded = true;
    MyKGUIManager* manager = MyKGUIManager::Instance();
    if (!manager) return;
    _LookUpRoot(manager->CanvasOnTop(), "CanvasOnTop", "Popups", false,
                MyKGUIManager::kPopupsTemplatePath);
}

void MyKGUIPopup::OnKGUIExit() {
    mIsLoaded = false;
}

void MyKGUIPopup::OnKGUIDestroy() {
    mIsLoaded = false;
}

// ---------------------------------------------------------------- MyKGUIScene

MyKGUIPanel* MyKGUIScene::FindPanel(MyKGUIManager::EPanelID id) const {
    // Only the list is searched, so the HUD panel is not found by its id here. With duplicate ids
    // the panel added first wins.
    for (auto& p : mListPanel)
        if (p && p->ID() == id) return p.get();
    return nullptr;
}

void MyKGUIScene::AddPanel(std::shared_ptr<MyKGUIPanel> panel) {
    if (!panel) return;
    if (!panel->IsHUD()) {
        mListPanel.push_back(std::move(panel));
        return;
    }
    if (mHUDPanel) {
        // The first HUD panel stays; the refused one is not stored, and this call's hold on it
        // ends on return.
        engine::Log::Error("[MyKGUIScene] AddPanel: can not add the HUD panel " +
                           MyKGUIManager::ToString(panel->ID()) +
                           " because each scene can only have 1 HUD panel");
        return;
    }
    mHUDPanel = std::move(panel);
}

}  // namespace MyClasses
