/*
 * Swaps the template's texts for localised ones when the dialog's data is loaded.
 */
#include "frontend/DialogMultiHowTo.h"

#include <nlohmann/json.hpp>

#include "framework/MyLocalizationManager.h"

void DialogMultiHowTo::OnLoaded(const std::string& data) {
    BaseGameDialog::OnLoaded(data);
    if (data.empty()) return;
    // With exceptions off, malformed JSON yields a discarded value, which the object test below
    // turns away.
    const auto j = nlohmann::json::parse(data, nullptr, false);
    if (!j.is_object()) return;
    auto apply = [&j](const char* key, engine::Text* text) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string() || !text) return;
        text->text = MyLocalizationManager::LoadKey(it->get<std::string>());
    };
    apply("title", titleText.get());
    apply("content", contentText.get());
}
