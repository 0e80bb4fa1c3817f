/*
 * Builds the reward rows from the feature's JSON text and links their buttons for controller
 * navigation. OnLoaded finds the feature, BuildRows makes one row for each usable entry, and
 * SetNavigation then links the finished list, so it has to come last. A press goes back to the
 * feature with the entry's number, which ties the rows to the configuration.
 */
#include "services/DialogRewards.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "services/InGameAdsFeature.h"

void DialogRewards::OnLoaded(const std::string& data) {
    BaseGameDialog::OnLoaded(data);
    // A feature assigned beforehand is kept; the scene is searched only when there is none.
    if (!inGameAdsFeature) inGameAdsFeature = engine::FindObjectOfType<InGameAdsFeature>();
    BuildRows(inGameAdsFeature ? inGameAdsFeature->GetConfigButtons() : "");
    SetNavigation();
}

void DialogRewards::BuildRows(const std::string& config) {
    if (config.empty()) return;
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // object, so the check below catches both cases.
    const auto json = nlohmann::json::parse(config, nullptr, false);
    if (!json.is_object()) {
        engine::Log::Warning("[DialogRewards] the reward buttons are not a JSON object");
        return;
    }
    auto* world = engine::World::Current();
    if (!world || !listButtons || !rowTemplate) return;
    // The keys must run from "0" without gaps. Looking them up by number keeps numeric order,
    // where the object's own string order would put "10" before "2".
    const int count = static_cast<int>(json.size());
    for (int i = 0; i < count; ++i) {
        const auto member = json.find(std::to_string(i));
        const std::string value =
            member != json.end() && member->is_string() ? member->get<std::string>() : "";
        // Splits at the first comma: "KEY,img/a" gives the text key "KEY" and the path "img/a".
        // Further commas stay in the path.
        const size_t comma = value.find(',');
        if (comma == std::string::npos) {
            engine::Log::Warning("[DialogRewards] reward button " + std::to_string(i) +
                                 " is not \"text key,image path\": no row");
            continue;
        }
        engine::GameObject* row = world->Instantiate(rowTemplate, listButtons.get());
        if (!row) continue;
        if (auto* text = row->GetComponentInChildren<engine::Text>(true))
            text->text = MyLocalizationManager::LoadKey(value.substr(0, comma));
        auto* button = row->GetComponentInChildren<engine::Button>(true);
        if (button) {
            if (auto* imageObj = button->gameObject()->Find("Image"))
                if (auto* image = imageObj->GetComponent<engine::Image>())
                    image->sprite = engine::Sprite::Load(value.substr(comma + 1));
            engine::Ref<InGameAdsFeature> feature = inGameAdsFeature;
            // Captures the entry's number, not the row's index: if entry 1 is skipped, the second
            // row still reports 2.
            button->onClick.AddListener([feature, i] {
                if (feature) feature->OnButtonClick(i);
            });
        }
        rows_.emplace_back(row);
        // Added even when the row has no button, so both lists keep the same indexes;
        // SetNavigation skips the null ones.
        rowButtons_.emplace_back(button);
    }
}

void DialogRewards::SetNavigation() {
    const size_t n = rowButtons_.size();
    // Without rows, the close and information buttons keep the navigation they had.
    if (n == 0) return;
    using Mode = engine::Navigation::Mode;
    for (size_t i = 0; i < n; ++i) {
        engine::Button* b = rowButtons_[i].get();
        if (!b) continue;
        b->navigation.mode = Mode::Explicit;
        b->navigation.selectOnUp = closeButton.get();
        b->navigation.selectOnDown = infoButton.get();
        // Wraps at both ends: with 3 rows, row 0 goes left to (0+3-1)%3 = 2 and row 2 goes right
        // to 0. Adding n first keeps the unsigned index from going below zero.
        b->navigation.selectOnLeft = rowButtons_[(i + n - 1) % n].get();
        b->navigation.selectOnRight = rowButtons_[(i + 1) % n].get();
    }
    engine::Button* first = rowButtons_.front().get();
    engine::Button* last = rowButtons_.back().get();
    if (auto* close = closeButton.get()) {
        close->navigation.mode = Mode::Explicit;
        close->navigation.selectOnDown = last;
        close->navigation.selectOnLeft = last;
        close->navigation.selectOnRight = first;
    }
    if (auto* info = infoButton.get()) {
        info->navigation.mode = Mode::Explicit;
        info->navigation.selectOnUp = last;
        info->navigation.selectOnLeft = last;
        info->navigation.selectOnRight = first;
    }
}

void DialogRewards::OnInfoClicked() {
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog(
            "", MyLocalizationManager::LoadKey("_DIALOG_REWARDS_NOTES_CONTENT"), false, nullptr);
}
