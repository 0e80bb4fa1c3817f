#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "toolkit/MyKGUIManager.h"

namespace MyClasses {

// A screen of the kit: one root object in the scene (named after its template) and the life
// cycle the manager steps. The manager owns its screens through shared pointers, so button
// listeners made with Listener() do nothing once their screen is gone.
class MyKGUIBase : public std::enable_shared_from_this<MyKGUIBase> {
public:
    using EBaseState = MyKGUIManager::EBaseState;

    explicit MyKGUIBase(std::string templateName) : mTemplateName(std::move(templateName)) {}
    virtual ~MyKGUIBase();
    MyKGUIBase(const MyKGUIBase&) = delete;
    MyKGUIBase& operator=(const MyKGUIBase&) = delete;

    EBaseState State() const { return mState; }
    void SetState(EBaseState state) { mState = state; }
    engine::GameObject* Root() const { return mRoot.get(); }
    void SetRoot(engine::GameObject* root) { mRoot = root; }
    const std::string& TemplateName() const { return mTemplateName; }
    bool IsLoaded() const { return mIsLoaded; }
    void SetIsLoaded(bool value) { mIsLoaded = value; }

    virtual void OnKGUIInit();
    virtual void OnKGUIEnter();
    // False while the screen is still appearing.
    virtual bool OnKGUIVisible() { return true; }
    virtual void OnKGUIUpdate(float dt) {}
    virtual void OnKGUIExit() {}
    // False while the screen is still disappearing.
    virtual bool OnKGUIInvisible() { return true; }
    virtual void OnKGUIDestroy();

protected:
    // A listener on an event of `owner` (a button's click, a pointer event) that runs `fn` with
    // this screen, cast to Self, while both exist. Listeners are recorded: RemoveListeners
    // clears the events they are on, and the screen's end takes its own ones off.
    template <class Self, class F, class... Args>
    void AddListener(engine::Component* owner, engine::Event<Args...>& event, F&& fn);
    template <class Self, class F>
    void AddClick(engine::Button* button, F&& fn) {
        if (button) AddListener<Self>(button, button->onClick, std::forward<F>(fn));
    }
    // Removes every listener from the events this screen listens to.
    void RemoveListeners();
    // The root's descendant of that name (depth first), or null.
    engine::GameObject* FindPart(const std::string& name) const;
    template <class T>
    T* FindPart(const std::string& name) const {
        engine::GameObject* obj = FindPart(name);
        return obj ? obj->GetComponent<T>() : nullptr;
    }
    // Looks up the root under the holder object of `canvas` ("Panels" or "Popups"), else
    // instantiates the template at templateFolder + TemplateName(); the root ends up
    // deactivated. The holder is made when missing, first or last among the canvas's children.
    void _LookUpRoot(engine::GameObject* canvas, const char* canvasName, const char* holderName,
                     bool holderFirst, const std::string& templateFolder);

    EBaseState mState = EBaseState::Idle;
    engine::Ref<engine::GameObject> mRoot;
    std::string mTemplateName;
    bool mIsLoaded = false;

private:
    struct Attached {
        std::function<void()> removeOwn;  // this screen's listener only
        std::function<void()> removeAll;  // every listener of the event
    };
    std::vector<Attached> mListeners;
};

class MyKGUIPanel : public MyKGUIBase {
public:
    using EPanelID = MyKGUIManager::EPanelID;

    MyKGUIPanel(EPanelID id, std::string templateName, bool isInitWhenLoadScene,
                bool isEnableTouchFX, bool isHUD)
        : MyKGUIBase(std::move(templateName)),
          mID(id),
          mIsInitWhenLoadScene(isInitWhenLoadScene),
          mIsEnableTouchFX(isEnableTouchFX),
          mIsHUD(isHUD) {}

    EPanelID ID() const { return mID; }
    bool IsInitWhenLoadScene() const { return mIsInitWhenLoadScene; }
    bool IsEnableTouchFX() const { return mIsEnableTouchFX; }
    bool IsHUD() const { return mIsHUD; }

    // Finds or instantiates the root under "Panels" of "Canvas" ("CanvasOnTop" for a HUD).
    void OnKGUIInit() override;
    // A non-HUD panel also goes on the manager's history.
    void OnKGUIEnter() override;
    void OnKGUIDestroy() override;

private:
    EPanelID mID;
    bool mIsInitWhenLoadScene;
    bool mIsEnableTouchFX;
    bool mIsHUD;
};

class MyKGUIPopup : public MyKGUIBase {
public:
    using EPopupID = MyKGUIManager::EPopupID;

    MyKGUIPopup(EPopupID id, std::string templateName)
        : MyKGUIBase(std::move(templateName)), mID(id) {}

    EPopupID ID() const { return mID; }
    // Finds or instantiates the root under "Popups" of "CanvasOnTop".
    void OnKGUIInit() override;
    // The next showing runs the init step again.
    void OnKGUIExit() override;
    void OnKGUIDestroy() override;
    void Hide() { mState = EBaseState::Exit; }

private:
    EPopupID mID;
};

// An engine scene and the panels the kit may show in it.
class MyKGUIScene {
public:
    using ESceneID = MyKGUIManager::ESceneID;
    using ESceneState = MyKGUIManager::ESceneState;

    MyKGUIScene(ESceneID id, std::string sceneName) : mID(id), mSceneName(std::move(sceneName)) {}

    ESceneID ID() const { return mID; }
    ESceneState State() const { return mState; }
    void SetState(ESceneState state) { mState = state; }
    MyKGUIPanel* HUDPanel() const { return mHUDPanel.get(); }
    const std::vector<std::shared_ptr<MyKGUIPanel>>& ListPanel() const { return mListPanel; }
    const std::string& SceneName() const { return mSceneName; }
    MyKGUIPanel* FindPanel(MyKGUIManager::EPanelID id) const;

    // A HUD panel becomes the scene's HUD (a second one is refused with an error line); other
    // panels join the list.
    void AddPanel(std::shared_ptr<MyKGUIPanel> panel);

private:
    ESceneID mID;
    ESceneState mState = ESceneState::Idle;
    std::shared_ptr<MyKGUIPanel> mHUDPanel;
    std::vector<std::shared_ptr<MyKGUIPanel>> mListPanel;
    std::string mSceneName;
};

// ---- template implementation

template <class Self, class F, class... Args>
void MyKGUIBase::AddListener(engine::Component* owner, engine::Event<Args...>& event, F&& fn) {
    if (!owner) return;
    std::weak_ptr<MyKGUIBase> weak = weak_from_this();
    auto id = event.AddListener([weak, fn = std::forward<F>(fn)](Args... args) {
        // Held for the call: a handler may end its own screen.
        if (auto self = weak.lock()) fn(static_cast<Self&>(*self), args...);
    });
    engine::Ref<engine::Component> ref(owner);
    auto* ev = &event;
    mListeners.push_back({[ref, ev, id] {
                              if (ref) ev->RemoveListener(id);
                          },
                          [ref, ev] {
                              if (ref) ev->RemoveAllListeners();
                          }});
}

}  // namespace MyClasses
