/*
 * Runs a repeating timer whose ticks start a coroutine that fades the image's alpha up, then down.
 * Start records the time the schedule counts from, and OnEnable rejoins that schedule.
 */
#include "framework/CustomGlow.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

void CustomGlow::Start() {
    started_ = true;
    startTime_ = engine::Time::time();
    GlowButton();
    Schedule(GLOW_INTERVAL);
}

void CustomGlow::OnEnable() {
    if (!started_) return;
    // The timer ends with the object's deactivation; pick the schedule up again where it
    // stands, every GLOW_INTERVAL from the start.
    double elapsed = engine::Time::time() - startTime_;
    // Rounds up to the next multiple: 130 s elapsed gives 2 * 120 - 130 = 110 s. The 1e-9 keeps a
    // rounding error just past a multiple from skipping a whole interval; the slightly negative
    // result then becomes 0.
    double next = std::ceil(elapsed / GLOW_INTERVAL - 1e-9) * GLOW_INTERVAL - elapsed;
    Schedule(next > 0 ? next : 0);
}

void CustomGlow::Schedule(double firstDelay) {
    CancelInvoke();
    InvokeRepeating([this] { GlowButton(); }, firstDelay, GLOW_INTERVAL);
}

void CustomGlow::GlowButton() {
    if (gameObject() && gameObject()->activeInHierarchy()) StartCoroutine(Glow());
}

engine::Routine CustomGlow::Glow() {
    auto* image = GetComponent<engine::Image>();
    if (!image) co_return;
    engine::Ref<engine::Image> target(image);
    engine::Color c = image->color;
    auto apply = [&] {
        // c.a runs unclamped for the loop tests; only the shown copy is limited to 0..1.
        engine::Color shown = c;
        shown.a = engine::Clamp01(c.a);
        target->color = shown;
    };
    while (c.a < 1) {
        c.a += ALPHA_STEP;
        // The image may be destroyed during a wait, so the reference is tested before each write.
        if (!target) co_return;
        apply();
        co_await engine::Seconds(STEP_WAIT);
    }
    while (c.a > 0) {
        c.a -= ALPHA_STEP;
        if (!target) co_return;
        apply();
        co_await engine::Seconds(STEP_WAIT);
    }
}
