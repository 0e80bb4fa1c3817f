#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "framework/AudioController.h"

class AudioController;
class BaseGameDialog;
class DialogConfirmation;
class GameManager;
class SceneController;

using BaseGameSceneLoadEvent = engine::Event<std::string>;

// A dialog waiting for its scene to finish loading, with its open data.
struct DialogItem {
    engine::Ref<BaseGameDialog> dialog;
    std::string data;
};

class IBaseGameSceneOnLoad {
public:
    virtual ~IBaseGameSceneOnLoad() = default;
    virtual void OnSceneLoadFinished(const std::string& data) = 0;
};

// The screen component of a scene (on its root object named and tagged "Canvas"). The scene
// that SceneController holds as current owns the stack of open dialogs: opening pushes a dialog
// over a dim overlay and hides the one below; closing pops it and brings the one below back.
// Dialogs asked for before the scene finished loading wait and open right after OnLoaded.
// Dialog outcomes are short texts whose flags are tested by containment.
class BaseGameScene : public engine::Component {
public:
    static constexpr engine::Color overlayColor{0, 0, 0, 0.85f};
    static constexpr float kOverlayFadeIn = 0.4f;
    static constexpr float kOverlayFadeOut = 0.2f;
    // A closed dialog stays this long for its closing animation.
    static constexpr float kDestroyDelay = 0.5f;

    BaseGameSceneLoadEvent onLoadEvent;
    // Scene data: the screen's background (unused here) and the full-screen dim overlay.
    engine::Ref<engine::Image> background;
    engine::Ref<engine::Image> overlayImg;
    engine::Ref<DialogConfirmation> dialogForceUpdateNewVersion;
    bool isCallingShowDialogUpdate = false;

    bool lockAllButtons() const { return _lockAllButtons; }
    void SetLockAllButtons(bool value) { _lockAllButtons = value; }
    bool IsLoaded() const { return isLoaded; }
    bool IsForeground() const { return isForeground; }

    SceneController* sceneController() const;
    GameManager* gameManager() const;
    AudioController* audioController() const;

    // Sound shortcuts: play only while GameManager::SOUND_ENABLE(); StopMusic and
    // SetMusicVolume always act.
    void PlayMusic(std::shared_ptr<engine::AudioClip> clip);
    void StopMusic();
    void SetMusicVolume(float value);
    void PlaySfx(std::shared_ptr<engine::AudioClip> clip);
    void PlaySfx(SFX_ID id);
    // Whether interface sounds may play now (a GameManager exists and sound is on).
    static bool SoundOn();

    // ---- the dialog stack
    void AddDialog(BaseGameDialog* dialog, const std::string& data);
    // Closes `dialog` when it is the top.
    void CloseDialog(BaseGameDialog* dialog, const std::string& data);
    // The back-key close: the web view first; a top dialog that the back key may not close
    // stays.
    void CloseCurrentDialog(const std::string& data);
    // Closes every dialog.
    void CloseAllDialog(const std::string& data);
    // From the top dialog `dialog`: closes it and every dialog below that may be closed
    // indirectly; the others stay in their order.
    void CloseAllDialog(BaseGameDialog* dialog, const std::string& data);
    BaseGameDialog* GetCurrentDialog() const;
    // The open dialogs, bottom first.
    std::vector<BaseGameDialog*> OpenDialogs() const;
    size_t PreservedDialogCount() const { return preservedDialogs.size(); }
    void UpdateOverlay(int index, const std::string& data = "");

    // ---- scene life
    virtual void OnLoaded(const std::string& data);
    virtual void OnBackButtonPressed() {}
    virtual void OnBecomeForeground();
    virtual void OnBecomeBackground();
    virtual void OnHide();
    virtual void OnShow();
    virtual void OnUpdateDialog() {}

    // Runs `action` after `delayInSeconds` of game time, unless this object is destroyed or
    // deactivated first.
    void CallActionDelay(std::function<void()> action, float delayInSeconds);
    // The screen size in the canvas's units; (0, 0) without a canvas.
    engine::Vector2 GetUIScreenSize();

    // The forced-update dialog (a task of this scene): opens it and reopens it until it opens.
    engine::Routine ShowDialogUpdateNewVersion();
    // Its button: opens the stored store link ("KEY_URL_NEW_VERSION") when it is an https or
    // market link; `url` is not used.
    void ForceUpdateNewVerion(const std::string& url);
    void CloseUpdateDialogCallBack(const std::string& msg);

    // The escape key went down, or the UI's "Cancel" action was performed, this frame.
    static bool BackKeyPressedThisFrame();

    engine::Canvas* sceneCanvas() const { return canvas.get(); }

protected:
    // Finds the canvas of the active scene's root named "Canvas" when none is known.
    void FindCanvas();
    // After a dialog left the stack: the overlay, foreground and visibility of the rest.
    void BringBackAfterClose(BaseGameDialog* closed);
    static void DestroyLater(BaseGameDialog* dialog);
    void PruneStack();

    bool _lockAllButtons = false;
    bool isLoaded = false;
    bool isForeground = false;
    std::vector<engine::Ref<BaseGameDialog>> dStack;  // back() is the top
    std::vector<DialogItem> preservedDialogs;
    engine::Ref<engine::Canvas> canvas;
    std::vector<engine::Ref<BaseGameDialog>> restoredDialogs;
};
