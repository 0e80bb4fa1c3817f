/*
 * Drives a scene change as one coroutine. FadeLoadScene turns away a request that cannot run and
 * hands the others to FadeIE, which covers the screen, waits for the load, activates the scene and
 * uncovers it, in that order. Both share fading_: FadeIE raises it once a load operation exists,
 * and FadeLoadScene reads it to refuse a second request.
 */
#include "framework/SceneFader.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/AudioController.h"

bool SceneFader::FadeLoadScene(const std::string& sceneName, float duration,
                               engine::Color fadeColor, std::function<void()> onDone) {
    if (fading_) {
        engine::Log::Warning("SceneFader: a change to '" + sceneName +
                             "' was asked for while one runs");
        return false;
    }
    if (!engine::Scenes::Has(sceneName)) {
        engine::Log::Error("SceneFader: unknown scene '" + sceneName + "'");
        return false;
    }
    return StartCoroutine(FadeIE(sceneName, duration, fadeColor, std::move(onDone))) != 0;
}

// The name and the callback are taken by value because the coroutine goes on after the caller's
// arguments are gone.
engine::Routine SceneFader::FadeIE(std::string sceneName, float duration, engine::Color fadeColor,
                                   std::function<void()> onDone) {
    auto* world = engine::World::Current();
    auto op = world ? world->LoadSceneAsync(sceneName) : nullptr;
    if (!op) co_return;
    fading_ = true;
    // Cleared also when the routine ends early (the fader's object deactivated or destroyed).
    struct ClearFlag {
        engine::Ref<SceneFader> fader;
        ~ClearFlag() {
            if (fader) fader->fading_ = false;
        }
    } clearFlag{engine::Ref<SceneFader>(this)};
    op->allowSceneActivation = false;
    // With a duration of 0.5 each fade takes 0.25 s; a slow load adds its waiting time between the
    // two.
    const float half = duration / 2;

    if (_fader) {
        _fader->color = fadeColor;
        // Made transparent before it is activated, so the curtain does not show at once in full
        // colour.
        _fader->canvasRenderer().SetAlpha(0);
        _fader->gameObject()->SetActive(true);
        _fader->CrossFadeAlpha(1, half, true);
    }
    if (auto* audio = AudioController::instance()) audio->FadeDown(half);
    co_await engine::Seconds(half);
    if (_fader) _fader->canvasRenderer().SetAlpha(1);

    while (op->progress() < 0.9f) co_await engine::NextFrame();
    co_await engine::NextFrame();

    // Clean-up while the screen is covered; nothing is cached that a pass could free.
    ++cleanupPasses;
    engine::Log::Debug("SceneFader: clean-up pass before activating '" + sceneName + "'");

    op->allowSceneActivation = true;
    if (_fader) _fader->CrossFadeAlpha(0, half, true);
    if (auto* audio = AudioController::instance()) audio->FadeUp(half);
    co_await engine::Seconds(half);

    if (_fader) {
        _fader->canvasRenderer().SetAlpha(0);
        _fader->gameObject()->SetActive(false);
    }
    // Lowered before the callback runs, so onDone finds isFading() false.
    fading_ = false;
    if (onDone) onDone();
}
