#pragma once

#include <functional>
#include <string>

// What the core's local-network dialog callbacks ask of the live play scene. The play scene
// implements it and makes itself findable with TolvoMarquel::SetPlaySceneLocator.
class IPlaySceneDialogs {
public:
    // A dialog button action; empty means "the scene's own default".
    using StringAction = std::function<void(const std::string&)>;

    virtual ~IPlaySceneDialogs() = default;
    virtual void ShowWaitingDialog(const std::string& customdata, StringAction func,
                                   bool enabletimeout, int timeoutinsec) = 0;
    virtual void CloseWaitingDialog(const std::string& customdata) = 0;
    virtual void ShowWaitingDialogWithCode(const std::string& customdata, StringAction func,
                                           bool encode, bool enabletimeout, int timeoutinsec) = 0;
    virtual void ShowWaitingDialogWithRetry(const std::string& customdata, StringAction funcQuit,
                                            StringAction funcRetry) = 0;
    virtual void ShowWrongRomNameDialog(const std::string& customdata) = 0;
};
