#include "framework/LoadingEffect.h"

void LoadingEffect::ShowNextFrame() {
    if (_sprite.empty()) return;
    if (_index < 0 || _index >= static_cast<int>(_sprite.size())) _index = 0;
    if (_image) _image->sprite = _sprite[_index];
    _index = (_index + 1) % static_cast<int>(_sprite.size());
}

void LoadingEffect::OnEnable() {
    // A spinner shown again (after a dialog above it closed) shows its image again.
    if (_image) _image->SetEnabled(true);
    routine_ = StartCoroutine([this]() -> engine::Routine {
        for (;;) {
            ShowNextFrame();
            co_await engine::Seconds(kFrameSeconds);
        }
    });
}

void LoadingEffect::OnDisable() {
    if (routine_) StopCoroutine(routine_);
    routine_ = 0;
    if (_image) _image->SetEnabled(false);
}
