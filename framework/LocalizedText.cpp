/*
 * Writes a key's text to a label, on wake or when LocalizeText is called.
 */
#include "framework/LocalizedText.h"

#include "framework/CorvaneDebug.h"
#include "framework/MyLocalizationManager.h"

void LocalizedText::Awake() {
    LocalizeText(keyValue);
}

void LocalizedText::LocalizeText(const std::string& key) {
    if (key.empty()) {
        CorvaneDebug::LogError("[LocalizedText] missing key on " + name());
        return;
    }
    // A label assigned beforehand is kept; one found here is remembered for later calls.
    if (!text) text = engine::Ref<engine::Text>(GetComponent<engine::Text>());
    if (!text) {
        CorvaneDebug::LogError("[LocalizedText] missing label on " + name());
        return;
    }
    text->text = MyLocalizationManager::LoadKey(key);
}
