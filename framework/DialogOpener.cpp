/*
 * Opens a dialog from a prefab onto the current scene. The overloads that take a template first
 * store it and its data in the members, and every overload ends in Open, which checks the scene
 * and the template, builds the object and hands the data to OnOpen. A refusal or failure gives
 * null.
 */
#include "framework/DialogOpener.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/BaseGameDialog.h"
#include "framework/SceneController.h"

BaseGameDialog* DialogOpener::OpenDialog(const engine::Prefab& customTemplate,
                                         const std::string& customData) {
    return OpenDialog(customTemplate, customData, nullptr);
}

BaseGameDialog* DialogOpener::OpenDialog(const engine::Prefab& customTemplate,
                                         const std::string& customData,
                                         const std::function<void(BaseGameDialog&)>& prepare) {
    engine::Log::Info("OpenDialog: " + customTemplate.name);
    // Stored before the checks in Open, so after a refusal a call without arguments tries this
    // same template and data.
    dialogTemplate = customTemplate;
    dialogData = customData;
    return Open(prepare);
}

BaseGameDialog* DialogOpener::OpenDialog() {
    return Open(nullptr);
}

BaseGameDialog* DialogOpener::Open(const std::function<void(BaseGameDialog&)>& prepare) {
    auto* sc = SceneController::instance();
    if (!sc) {
        engine::Log::Info("sceneController == null");
        return nullptr;
    }
    BaseGameScene* current = sc->CurrentGameScene();
    if (!current) {
        engine::Log::Info("sceneController.CurrentGameScene == null");
        return nullptr;
    }
    if (!current->IsLoaded()) {
        engine::Log::Info("!sceneController.CurrentGameScene.IsLoaded");
        return nullptr;
    }
    if (!dialogTemplate) {
        engine::Log::Error("OpenDialog: the template is empty");
        return nullptr;
    }
    // The wrapper goes on a copy because it holds prepare by reference; dialogTemplate outlives
    // this call and must not keep it.
    engine::Prefab tpl = dialogTemplate;
    if (prepare)
        tpl.build = [build = dialogTemplate.build, &prepare](engine::GameObject& root) {
            // The build must come first, or there is no dialog component to prepare.
            build(root);
            if (auto* dialog = root.GetComponent<BaseGameDialog>()) prepare(*dialog);
        };
    engine::GameObject* obj = engine::Instantiate(tpl);
    if (!obj) return nullptr;
    obj->SetActive(true);
    obj->rect().localScale = {0, 0, 0};
    auto* dialog = obj->GetComponent<BaseGameDialog>();
    if (!dialog) {
        engine::Log::Error("OpenDialog: template '" + dialogTemplate.name + "' holds no dialog");
        engine::Destroy(obj);
        return nullptr;
    }
    // OnOpen may destroy the dialog; keep then reads empty, and the caller gets null instead of a
    // dangling pointer.
    engine::Ref<BaseGameDialog> keep(dialog);
    dialog->OnOpen(dialogData);
    if (!keep) return nullptr;
    engine::Log::Info("BaseGameDialog: " + dialog->name());
    return dialog;
}
