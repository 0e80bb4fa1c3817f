/*
 * Captures the label's text as its key once, on the first enable, because from then on the label
 * holds translated text instead of a key.
 */
#include "framework/MyLocalization.h"

#include "framework/CorvaneDebug.h"

void MyLocalization::OnEnable() {
    if (mText) return;
    mText = engine::Ref<engine::Text>(GetComponent<engine::Text>());
    if (!mText) return;
    mKey = mText->text;
    Localize();
}

void MyLocalization::Start() {
    MyLocalizationManager::Register(this);
}

void MyLocalization::Localize() {
    if (!mText) return;
    mText->text = MyLocalizationManager::LabelText(mKey, localizeType, typeText, mPrefix, mSuffix);
}
