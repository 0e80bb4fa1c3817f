/*
 * Start covers a delay of exactly 0, Update subtracts frame time from any other delay and fires at
 * or below 0, and the static flag stops both afterwards.
 */
#include "toolkit/MyKGUIStart.h"

#include "engine/core/Time.h"

namespace MyClasses {

void MyKGUIStart::Start() {
    if (!mIsStarted && mDelayTime == 0) _ShowDefaultScene();
}

void MyKGUIStart::Update() {
    if (mIsStarted) return;
    mDelayTime -= static_cast<float>(engine::Time::deltaTime());
    if (mDelayTime <= 0) _ShowDefaultScene();
}

void MyKGUIStart::_ShowDefaultScene() {
    mIsStarted = true;
    if (MyKGUIManager* kit = MyKGUIManager::Instance())
        kit->ShowScene(mDefaultScene, mDefaultPanel);
}

}  // namespace MyClasses
