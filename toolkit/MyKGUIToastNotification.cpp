/*
 * Toast drives the rest: it finds or adds the components, activates the root, sets the text and
 * starts a timer that Update advances until _Hide runs. The root has to be set first, since Toast
 * and Update return at once without it. With an animation controller the fade states are played;
 * without one the root is simply switched on and off.
 */
#include "toolkit/MyKGUIToastNotification.h"

#include "engine/ui/Image.h"
#include "framework/CorvaneDebug.h"
#include "framework/MyUtilities.h"

namespace MyClasses {

void MyKGUIToastNotification::Toast(const std::string& text, float seconds) {
    if (!mRoot) return;
    _Init();
    _Show(text, seconds);
}

void MyKGUIToastNotification::_Init() {
    // Both references are cached, so the lookup runs again only while one of them is missing.
    if (!mRoot || (mAnimator && mText)) return;
    mAnimator = mRoot->GetComponent<engine::Animator>();
    if (!mAnimator) mAnimator = mRoot->AddComponent<engine::Animator>();
    engine::GameObject* textObj = MyUtilities::FindObject(mRoot.get(), "Text");
    mText = textObj ? textObj->GetComponent<engine::Text>() : nullptr;
    // With no text component on a "Text" object, one goes on the root itself so that _Show has
    // somewhere to write.
    if (!mText) mText = mRoot->AddComponent<engine::Text>();
}

void MyKGUIToastNotification::_Show(const std::string& text, float seconds) {
    const bool animated = mAnimator && mAnimator->hasController();
    if (!animated) CorvaneDebug::LogWarning("[MyKGUIToastNotification] no animation controller");
    mRoot->SetActive(true);
    // Without states there is nothing to play: the toast simply shows.
    if (animated) mAnimator->Play("FadeIn");
    if (mText) mText->text = text;
    mTimer = MyTimer(seconds);
}

void MyKGUIToastNotification::Update(float dt) {
    if (!mRoot || !mTimer) return;
    mTimer->Update(dt);
    if (mTimer->IsJustDone()) _Hide();
}

void MyKGUIToastNotification::_Hide() {
    const bool animated = mAnimator && mAnimator->hasController();
    if (!animated) {
        CorvaneDebug::LogWarning("[MyKGUIToastNotification] no animation controller");
        if (mRoot) mRoot->SetActive(false);
    } else {
        // The root stays active so that the fade can be seen; only the branch without a controller
        // deactivates it.
        mAnimator->Play("FadeOut");
    }
    // An empty timer makes Update return early until the next toast.
    mTimer.reset();
}

void MyKGUIToastNotification::FakeStructure() {
    if (!mRoot) return;
    mRoot->AddComponent<engine::Animator>();
    engine::GameObject* bg = engine::GameObject::Create("BG", mRoot.get());
    auto& r = bg->rect();
    r.anchorMin = r.anchorMax = {0.5f, 0};
    r.pivot = {0.5f, 0};
    r.anchoredPosition = {0, 80};
    r.sizeDelta = {560, 64};
    auto* image = bg->AddComponent<engine::Image>();
    image->color = {0.08f, 0.09f, 0.12f, 0.92f};
    image->raycastTarget = false;
    engine::GameObject* textObj = engine::GameObject::Create("Text", bg);
    textObj->rect().Stretch();
    auto* text = textObj->AddComponent<engine::Text>();
    text->fontSize = 26;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->raycastTarget = false;
}

}  // namespace MyClasses
