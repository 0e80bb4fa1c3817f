#include "multiplayer/DialogWaitingMult.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"

namespace {

using ordered_json = nlohmann::ordered_json;

const char* BoolText(bool v) {
    return v ? "True" : "False";
}

}  // namespace

// ---- data texts

std::string DialogWaitingMult::PauseData(bool enabletimeout, int timeoutinsec) {
    ordered_json j;
    j["state"] = "Pause";
    j["enabletimeout"] = BoolText(enabletimeout);
    j["timeout"] = timeoutinsec;
    return j.dump();
}

std::string DialogWaitingMult::WaitingData(const std::string& roomcode, bool encode,
                                           bool enabletimeout, int timeoutinsec) {
    ordered_json j;
    j["state"] = "Waiting";
    j["room-code"] = roomcode;
    j["encode"] = BoolText(encode);
    j["enabletimeout"] = BoolText(enabletimeout);
    j["timeout"] = timeoutinsec;
    // A code from outside that is not valid UTF-8 is written with replacement characters.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DialogWaitingMult::InterruptData() {
    ordered_json j;
    j["state"] = "Interrupt";
    return j.dump();
}

std::string DialogWaitingMult::WrongRomData() {
    ordered_json j;
    j["state"] = "WrongRom";
    return j.dump();
}

std::string DialogWaitingMult::EncodeBase36(const std::string& decimal) {
    uint64_t v = 0;
    auto r = std::from_chars(decimal.data(), decimal.data() + decimal.size(), v);
    if (decimal.empty() || r.ec != std::errc() || r.ptr != decimal.data() + decimal.size())
        return decimal;
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), digits[v % 36]);
        v /= 36;
    } while (v != 0);
    return out;
}

// ---- states

bool DialogWaitingMult::Apply(const std::string& data) {
    auto j = nlohmann::json::parse(data, nullptr, false);
    if (!j.is_object()) {
        engine::Log::Error("DialogWaitingMult: open data is no JSON object");
        return false;
    }
    auto text = [&j](const char* key) -> std::string {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string state = text("state");
    if (state == "Pause")
        state_ = DIALOGWAITINSTATE::PAUSE;
    else if (state == "Waiting")
        state_ = DIALOGWAITINSTATE::WAITING;
    else if (state == "Interrupt")
        state_ = DIALOGWAITINSTATE::INTERRUPT;
    else if (state == "WrongRom")
        state_ = DIALOGWAITINSTATE::WRONGROM;
    if (j.contains("room-code")) roomCode_ = text("room-code");
    encode_ = UnicodeText::ToLower(text("encode")) == "true";
    timeLeft_ = -1;
    if (text("enabletimeout") == "True") {
        int seconds = 0;
        if (auto it = j.find("timeout"); it != j.end() && it->is_number_integer())
            seconds = it->get<int>();
        timeLeft_ = static_cast<float>(seconds > 0 ? seconds : kDefaultTimeout);
    }
    return true;
}

void DialogWaitingMult::Refresh() {
    std::string content;
    switch (state_) {
        case DIALOGWAITINSTATE::PAUSE:
            content = MyLocalizationManager::LoadKey("_DIALOG_WAITING_MULTI_CONTENT_PAUSE");
            break;
        case DIALOGWAITINSTATE::WAITING:
            content = StringFormat(
                MyLocalizationManager::LoadKey("_DIALOG_WAITING_MULTI_CONTENT_WAITING"),
                encode_ ? EncodeBase36(roomCode_) : roomCode_);
            break;
        case DIALOGWAITINSTATE::INTERRUPT:
            content = MyLocalizationManager::LoadKey("_DIALOG_WAITING_MULTI_CONTENT_INTERRUPT");
            break;
        case DIALOGWAITINSTATE::WRONGROM:
            content = MyLocalizationManager::LoadKey("_DIALOG_WAITING_MULTI_CONTENT_WRONGROM");
            break;
    }
    if (auto* t = txtContent.get()) t->text = content;
    if (auto* b = btnRetry.get())
        b->gameObject()->SetActive(state_ == DIALOGWAITINSTATE::INTERRUPT);
    if (auto* t = txtCountdown.get()) {
        t->gameObject()->SetActive(timeLeft_ >= 0);
        if (timeLeft_ >= 0) t->text = std::to_string(static_cast<int>(std::ceil(timeLeft_)));
    }
}

void DialogWaitingMult::ChangetoWaitingDialog(const std::string& roomcode, bool encode,
                                              bool enabletimeout, int timeoutinsec) {
    if (Apply(WaitingData(roomcode, encode, enabletimeout, timeoutinsec))) Refresh();
}

void DialogWaitingMult::SetCurrentStateDialog(DIALOGWAITINSTATE state) {
    state_ = state;
    timeLeft_ = -1;
    Refresh();
}

void DialogWaitingMult::FinishWaiting() {
    OnQuitClickCB = nullptr;
    closing_ = true;
    OnCloseClicked(std::string(NO_SFX));
}

void DialogWaitingMult::CallQuit(const std::string& text) {
    const bool quit = state_ == DIALOGWAITINSTATE::PAUSE || state_ == DIALOGWAITINSTATE::WRONGROM;
    StringAction action = quit ? OnQuitClickCB : OnQuitServerClickCB;
    if (action) action(text);
}

// ---- buttons and life

void DialogWaitingMult::OnButtonDoneClicked() {
    OnCloseClicked(std::string(BUTTON_ACTION_CLOSE));
}

void DialogWaitingMult::OnButtonRetryClicked() {
    if (retryLock_ > 0) return;
    retryLock_ = kRetryLock;
    if (auto* b = btnRetry.get()) b->SetInteractable(false);
    if (auto action = OnRetryClickCB) action("retry");
}

void DialogWaitingMult::OnLoaded(const std::string& data) {
    BaseGameDialog::OnLoaded(data);
    Apply(data);
    Refresh();
}

void DialogWaitingMult::OnClose(const std::string& data) {
    BaseGameDialog::OnClose(data);
    if (closing_) return;
    closing_ = true;
    // The done button and the back key close with BUTTON_ACTION_CLOSE.
    if (DataHas(data, BUTTON_ACTION_CLOSE)) {
        const bool quit =
            state_ == DIALOGWAITINSTATE::PAUSE || state_ == DIALOGWAITINSTATE::WRONGROM;
        CallQuit(quit ? "quit" : "serverquit");
    }
}

void DialogWaitingMult::Update() {
    const float dt = static_cast<float>(engine::Time::deltaTime());
    if (retryLock_ > 0) {
        retryLock_ -= dt;
        if (retryLock_ <= 0)
            if (auto* b = btnRetry.get()) b->SetInteractable(true);
    }
    if (timeLeft_ < 0 || closing_) return;
    timeLeft_ -= dt;
    if (timeLeft_ > 0) {
        if (auto* t = txtCountdown.get())
            t->text = std::to_string(static_cast<int>(std::ceil(timeLeft_)));
        return;
    }
    timeLeft_ = -1;
    closing_ = true;
    OnCloseClicked(std::string(NO_SFX));
    CallQuit("");
}
