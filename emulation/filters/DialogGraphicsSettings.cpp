/*
 * Lets the player change the screen filter and the pixel-perfect switch. Each press stores the new
 * value first, then refreshes the label and triggers the named event. The prefs are the only link
 * to the screen: the events carry no value, so a listener reads the setting back.
 */
#include "emulation/filters/DialogGraphicsSettings.h"

#include "emulation/filters/GraphicFilter.h"
#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "framework/EventManager.h"
#include "framework/MyLocalizationManager.h"

void DialogGraphicsSettings::OnOpen(const std::string& data) {
    BaseGameDialog::OnOpen(data);
}

void DialogGraphicsSettings::OnEnable() {
    // Both labels are rebuilt from the prefs on each enable, so they also pick up changes made
    // while the dialog was hidden.
    InitialiseFilterSettingLabel();
    LabelPixelPerfect();
}

void DialogGraphicsSettings::InitialiseFilterSettingLabel() {
    if (!mTxtGraphicFilter) return;
    const int stored = engine::Prefs::GetInt(GraphicFilter::kFilterModeKey, 0);
    mTxtGraphicFilter->text = MyLocalizationManager::LoadKey(GraphicFilterModeName(stored));
}

void DialogGraphicsSettings::LabelPixelPerfect() {
    if (!mTxtPixelPerfect) return;
    mTxtPixelPerfect->text = MyLocalizationManager::LoadKey(
        GraphicFilterS::isUsePixelPerfect() ? kPixelPerfectOn : kPixelPerfectOff);
}

void DialogGraphicsSettings::OnFilterOptionPressed() {
    // A stored value outside 0..2 shows (and counts) as classic, so the press always moves on
    // to the filter after the one on screen.
    const int shown = static_cast<int>(
        GraphicFilterModeOf(engine::Prefs::GetInt(GraphicFilter::kFilterModeKey, 0)));
    // Stored 2 wraps to 0; a stored 7 is shown as 0, so the press stores 1.
    const int next = shown + 1 > 2 ? 0 : shown + 1;
    engine::Prefs::SetInt(GraphicFilter::kFilterModeKey, next);
    InitialiseFilterSettingLabel();
    // Must follow SetInt, because GraphicFilter reads the key again when it hears this.
    EventManager::TriggerEvent(GraphicFilter::kChangeFilterEvent);
    PlaySfx(SFX_ID::SELECT);
}

void DialogGraphicsSettings::OnPixelPerfectPressed() {
    engine::Log::Info("PixelPerfect Pressed");
    GraphicFilterS::SetUsePixelPerfect(!GraphicFilterS::isUsePixelPerfect());
    LabelPixelPerfect();
    EventManager::TriggerEvent(GraphicFilter::kTogglePixelPerfectEvent);
    PlaySfx(SFX_ID::SELECT);
}
