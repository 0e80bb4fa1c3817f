#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "framework/BaseGameScene.h"

// A callback that receives a dialog's data or outcome text.
using TextAction = std::function<void(const std::string&)>;
using BaseGameDialogCloseEvent = engine::Event<std::string>;
using OnClosePopDialogAction = std::function<void(engine::GameObject*)>;

// Contains(data, flag): the flag tests of open and close data.
bool DataHas(const std::string& data, const std::string& flag);

// Base of every dialog. The opener creates it at zero scale and calls OnOpen, which stacks it
// on the current scene; it is closed with a close text and destroyed 0.5 s later.
class BaseGameDialog : public BaseGameScene {
public:
    static constexpr const char* BUTTON_ACTION_POSITIVE_DEFAULT = "BUTTON_ACTION_POSITIVE_DEFAULT";
    static constexpr const char* BUTTON_ACTION_POSITIVE_OPTIONAL =
        "BUTTON_ACTION_POSITIVE_OPTIONAL";
    static constexpr const char* BUTTON_ACTION_NEGATIVE = "BUTTON_ACTION_NEGATIVE";
    static constexpr const char* BUTTON_ACTION_BACK = "BUTTON_ACTION_BACK";
    static constexpr const char* BUTTON_ACTION_CLOSE = "BUTTON_ACTION_CLOSE";
    static constexpr const char* NO_SFX = "NO_SFX";
    static constexpr const char* CLOSE_PREVIOUS_DIALOGS = "CLOSE_PREVIOUS_DIALOGS";
    // Open data that keeps the dialog below visible (compared exactly).
    static constexpr const char* DO_NOT_HIDE_PARENT = "DoNotHideParent";

    BaseGameDialogCloseEvent onCloseEvent;
    bool ClosePreviousDialogs = false;
    // Run when the back key closes this dialog, with the scene's object.
    OnClosePopDialogAction onClosePopDialogAction;
    // Run by OnClose when the close data carries BUTTON_ACTION_CLOSE.
    TextAction closeAction;

    bool CanBeClosedIndirectly() const { return canBeClosedIndirectly; }
    void SetCanBeClosedIndirectly(bool v) { canBeClosedIndirectly = v; }
    bool CanBeClosedByPhysicalBackBtn() const { return canBeClosedByPhysicalBackBtn; }
    void SetCanBeClosedByPhysicalBackBtn(bool v) { canBeClosedByPhysicalBackBtn = v; }

    // Joins the texts with "," and closes with the result.
    virtual void OnCloseClicked(const std::vector<std::string>& data);
    virtual void OnCloseClicked(const std::string& data);
    virtual void OnDoneClicked(const std::string& data);
    virtual void OnOpen(const std::string& data);
    virtual void OnClose(const std::string& data);
    // Raises onLoadEvent; dialogs read their open data here.
    void OnLoaded(const std::string& data) override;

    // The scene the dialog belongs to (SceneController's current scene).
    static BaseGameScene* CurrentScene();

protected:
    bool canBeClosedIndirectly = true;
    bool canBeClosedByPhysicalBackBtn = true;

private:
    // Whether the dialog's controls take presses (through a canvas group on the dialog).
    void SetTakesPresses(bool takes);
};
