/*
 * Builds small JSON texts for four looks of a waiting dialog and turns such a text back into
 * message, buttons and countdown. The builders feed OnLoaded, which clears the old button
 * listeners, applies the look named by "state" and binds the buttons that look uses. Update then
 * redraws the message from formatWaitingClient until the time runs out. The button handlers, the
 * timeout and OnClose each end in a stored callback, and they share closing_, which must be set
 * before the dialog closes so that OnClose does not run a second callback.
 */
#include "multiplayer/DialogWaitingMult.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"
#include "multiplayer/Base36.h"
#include "platform/sdk/ShareSheet.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// The capital first letter matters: OnLoaded compares "enabletimeout" with exactly "True".
const char* BoolText(bool v) {
    return v ? "True" : "False";
}

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// A JSON value read as text: strings as they are, anything else as JSON writes it.
std::string AsText(const nlohmann::json& v) {
    // The number 30 reads as "30" and a JSON true as "true", in lower case.
    return v.is_string() ? v.get<std::string>()
                         : v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Without a GameManager the mode is None, so OnLoaded shows no invite button and leaves the
// message alone in the Interrupt look.
PlayingMode Mode() {
    auto* gm = GameManager::instance();
    return gm ? gm->ModePlay() : PlayingMode::None;
}

// {0} is the seconds left and {1} in kCode the room code. Both end up in one format string, so the
// numbers must stay different.
constexpr const char* kCountdown = "<color=#3FA3F7FF>(-{0}s)</color>\n<size=52> </size>";
constexpr const char* kCode = "\n <size=52><color=#FFE400FF>{1}</color></size>";

}  // namespace

// ---- data texts

std::string DialogWaitingMult::PauseData(bool enabletimeout, int timeoutinsec) {
    // ordered_json keeps the members in insertion order; plain json would sort the keys and put
    // "enabletimeout" before "state".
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
    return StateData(DIALOGWAITINSTATE::INTERRUPT);
}

std::string DialogWaitingMult::WrongRomData() {
    return StateData(DIALOGWAITINSTATE::WRONGROM);
}

// The text holds the state alone. Loaded for PAUSE or WAITING it therefore turns the countdown
// off, and for WAITING it keeps the RoomCode of an earlier load. A value outside the enum gives
// "", for which OnLoaded sets no look.
std::string DialogWaitingMult::StateData(DIALOGWAITINSTATE state) {
    const char* name = nullptr;
    switch (state) {
        case DIALOGWAITINSTATE::WAITING:
            name = "Waiting";
            break;
        case DIALOGWAITINSTATE::PAUSE:
            name = "Pause";
            break;
        case DIALOGWAITINSTATE::INTERRUPT:
            name = "Interrupt";
            break;
        case DIALOGWAITINSTATE::WRONGROM:
            name = "WrongRom";
            break;
    }
    if (!name) return "";
    ordered_json j;
    j["state"] = name;
    return j.dump();
}

std::string DialogWaitingMult::EncodeBase36(const std::string& decimal) {
    uint32_t v = 0;
    auto r = std::from_chars(decimal.data(), decimal.data() + decimal.size(), v);
    // The whole text must be one number that fits 32 bits. "36" passes and becomes "10"; "12ab"
    // stops before its end and "4294967296" is out of range, so both come back unchanged.
    if (decimal.empty() || r.ec != std::errc() || r.ptr != decimal.data() + decimal.size())
        return decimal;
    return Base36::EncodeBase36(v);
}

// ---- switching

void DialogWaitingMult::ChangetoWaitingDialog(const std::string& roomcode, bool encode,
                                              bool enabletimeout, int timeoutinsec) {
    Statedialog = DIALOGWAITINSTATE::WAITING;
    OnLoaded(WaitingData(roomcode, encode, enabletimeout, timeoutinsec));
}

void DialogWaitingMult::SetCurrentStateDialog(DIALOGWAITINSTATE state) {
    Statedialog = state;
    OnLoaded(StateData(state));
}

// Drops the quit callback and sets closing_ before closing, so neither Update nor OnClose runs a
// callback on this path. The server-quit callback stays stored but is not called here.
void DialogWaitingMult::FinishWaiting() {
    OnQuitClickCB = nullptr;
    closing_ = true;
    enableTimeOut = false;
    OnCloseClicked(std::string(NO_SFX));
}

// ---- load

int64_t DialogWaitingMult::Now() {
    // Ticks are whole numbers, so 1.5 s becomes 15000000 and differences between two readings are
    // exact.
    return static_cast<int64_t>(
        std::llround(engine::Time::realtimeSinceStartup() * static_cast<double>(kTicksPerSecond)));
}

void DialogWaitingMult::OnEnable() {
    BaseGameDialog::OnEnable();
    formatWaitingClient.clear();
}

void DialogWaitingMult::Bind(engine::Button* button, void (DialogWaitingMult::*method)()) {
    if (!button) return;
    // The listener holds a Ref and tests it on each click, so a click that comes after the dialog
    // is gone does nothing.
    button->onClick.AddListener([self = engine::Ref<DialogWaitingMult>(this), method] {
        if (self) (self.get()->*method)();
    });
}

void DialogWaitingMult::SetMessage(const std::string& text) {
    if (auto* t = titleText.get()) t->text = text;
}

// Applies one look from a JSON text. It can run again on an open dialog, so each branch sets the
// spinner, the retry button and the countdown itself instead of relying on the look before. Empty
// data returns before anything is changed here, and text that is not a JSON object is only logged.
void DialogWaitingMult::OnLoaded(const std::string& data) {
    SetCanBeClosedByPhysicalBackBtn(true);
    BaseGameDialog::OnLoaded(data);
    if (data.empty()) return;
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // lands in the error branch.
    const auto j = nlohmann::json::parse(data, nullptr, false);
    if (j.is_object()) {
        // Looks bind Done to different handlers. Without this, going from Waiting to Pause would
        // leave both OnQuitSeverClick and OnQuitClick on the button.
        for (engine::Button* b : {btnDone.get(), btnRetry.get(), btnInvite.get()})
            if (b) b->onClick.RemoveAllListeners();
        // Hidden for every look first; only the Waiting look in online play shows it again.
        if (auto* b = btnInvite.get()) b->gameObject()->SetActive(false);

        auto text = [&j](const char* key) -> std::optional<std::string> {
            auto it = j.find(key);
            if (it == j.end()) return std::nullopt;
            return AsText(*it);
        };
        // A missing state, or one that is not a string, reads as empty and matches none of the
        // looks below.
        const std::string state = j.contains("state") && j["state"].is_string()
                                      ? j["state"].get<std::string>()
                                      : std::string();
        auto spinner = [this](bool on) {
            if (auto* o = IconLoading.get()) o->SetActive(on);
        };
        auto retry = [this](bool on) {
            if (auto* b = btnRetry.get()) b->gameObject()->SetActive(on);
        };
        // The countdown of the Pause and Waiting looks, and its part of the message.
        auto countdown = [&]() -> std::string {
            // Only the exact text "True" turns the countdown on; a JSON true reads as "true" and
            // leaves it off.
            enableTimeOut = text("enabletimeout").value_or("") == "True";
            if (!enableTimeOut) return "";
            int64_t seconds = 0;
            // The time-out must be a JSON integer. A text such as "30", a missing member, zero or
            // a negative number all end in kDefaultTimeout, 60 seconds.
            if (auto it = j.find("timeout"); it != j.end() && it->is_number_integer())
                seconds = it->get<int64_t>();
            MaxTimeWaiting = seconds > 0 ? seconds : kDefaultTimeout;
            timeSpent = 0;
            startTime = Now();
            return L("_DIALOG_WAITING_MULTI_CONTENT_WAITING_2") + kCountdown;
        };
        if (state == "Pause") {
            spinner(true);
            retry(false);
            // countdown() sets enableTimeOut and MaxTimeWaiting, so it has to run before
            // SetMessage reads them. The format is kept because Update fills it in again with the
            // seconds left.
            formatWaitingClient = countdown() + L("_DIALOG_WAITING_MULTI_CONTENT_WAITING_1");
            SetMessage(enableTimeOut
                           ? StringFormat(formatWaitingClient, std::to_string(MaxTimeWaiting))
                           : formatWaitingClient);
            Bind(btnDone.get(), &DialogWaitingMult::OnQuitClick);
            Statedialog = DIALOGWAITINSTATE::PAUSE;
        } else if (state == "Waiting") {
            spinner(false);
            retry(false);
            const std::string format =
                countdown() + L("_DIALOG_WAITING_MULTI_CONTENT_WAITING_3") + kCode;
            // Without a "room-code" member the code of the previous load stays and is shown again.
            if (auto code = text("room-code")) {
                // The lower-casing accepts "True", "true" and a JSON true alike.
                const bool encode = UnicodeText::ToLower(text("encode").value_or("")) == "true";
                RoomCode = encode ? EncodeBase36(*code) : *code;
            }
            // Filled in two steps: this one puts the room code in for {1} and puts "{0}" back in
            // for itself, so that the seconds can still be filled in here and on each Update.
            formatWaitingClient = StringFormat(format, "{0}", RoomCode);
            startTime = Now();
            SetMessage(StringFormat(formatWaitingClient, std::to_string(MaxTimeWaiting)));
            Bind(btnDone.get(), &DialogWaitingMult::OnQuitSeverClick);
            if (Mode() == PlayingMode::Multiplayer_Online)
                if (auto* b = btnInvite.get()) {
                    b->gameObject()->SetActive(true);
                    Bind(b, &DialogWaitingMult::OnInviteClick);
                }
            Statedialog = DIALOGWAITINSTATE::WAITING;
        } else if (state == "Interrupt") {
            spinner(false);
            retry(true);
            // This look has no countdown, so one still running from an earlier look must stop, or
            // Update would overwrite the message and close the dialog.
            enableTimeOut = false;
            if (Mode() == PlayingMode::Multiplayer_Local)
                SetMessage("\n" + L("_DIALOG_WAITING_MULTI_CONTENT_DISCONNECT") + "\n");
            else if (Mode() == PlayingMode::Multiplayer_Online)
                SetMessage("\n" + L("_DIALOG_WAITING_MULTI_ONLINE_CONTENT_DISCONNECT") + "\n");
            Bind(btnDone.get(), &DialogWaitingMult::OnQuitSeverClick);
            Bind(btnRetry.get(), &DialogWaitingMult::OnRetryClick);
            Statedialog = DIALOGWAITINSTATE::INTERRUPT;
        } else if (state == "WrongRom") {
            spinner(false);
            retry(false);
            enableTimeOut = false;
            SetMessage("\n" + L("_DIALOG_WAITING_MULTI_CONTENT_WRONGROM") + "\n");
            Bind(btnDone.get(), &DialogWaitingMult::OnQuitClick);
            Statedialog = DIALOGWAITINSTATE::WRONGROM;
        }
    } else {
        engine::Log::Error("DialogWaitingMult: data is no JSON object");
    }
    Navigate();
}

void DialogWaitingMult::Navigate() {
    auto link = [](engine::Button* from, engine::Button* left, engine::Button* right) {
        if (!from) return;
        engine::Navigation nav;
        nav.mode = engine::Navigation::Mode::Explicit;
        nav.selectOnLeft = engine::Ref<engine::Selectable>(left);
        nav.selectOnRight = engine::Ref<engine::Selectable>(right);
        from->navigation = nav;
    };
    // The three buttons form a ring: right goes from Done to Retry to Invite and back to Done,
    // left the other way round.
    link(btnDone.get(), btnInvite.get(), btnRetry.get());
    link(btnRetry.get(), btnDone.get(), btnInvite.get());
    link(btnInvite.get(), btnRetry.get(), btnDone.get());
    if (auto* nav = Installed<IControllerNavigation>::Get()) nav->SetNewStateName(gameObject());
}

// ---- countdown

void DialogWaitingMult::Update() {
    if (!enableTimeOut || closing_) return;
    // Integer division drops the part second. With a limit of 30, 12.7 s after the start gives 12
    // and the message shows 18; at 30 s the dialog closes.
    timeSpent = (Now() - startTime) / kTicksPerSecond;
    if (timeSpent < MaxTimeWaiting) {
        SetMessage(StringFormat(formatWaitingClient, std::to_string(MaxTimeWaiting - timeSpent)));
        return;
    }
    // Both flags change before the close, so the time-out fires once even if Update runs again.
    enableTimeOut = false;
    closing_ = true;
    OnCloseClicked(std::string(NO_SFX));
    // The quit callback goes first and the server-quit one is the fallback. Both members are
    // cleared before the call, so neither can run again later.
    StringAction action = OnQuitClickCB ? OnQuitClickCB : OnQuitServerClickCB;
    OnQuitClickCB = nullptr;
    OnQuitServerClickCB = nullptr;
    if (action) action("");
}

// ---- buttons

void DialogWaitingMult::OnQuitClick() {
    closing_ = true;
    OnCloseClicked(std::vector<std::string>{NO_SFX, CLOSE_PREVIOUS_DIALOGS});
    // Taken out of the member before it runs, so it runs at most once and may itself store a new
    // callback.
    StringAction action = std::move(OnQuitClickCB);
    OnQuitClickCB = nullptr;
    if (action) action("quit");
}

void DialogWaitingMult::OnQuitSeverClick() {
    closing_ = true;
    OnCloseClicked(std::string(NO_SFX));
    StringAction action = std::move(OnQuitServerClickCB);
    OnQuitServerClickCB = nullptr;
    if (action) action("serverquit");
}

void DialogWaitingMult::OnRetryClick() {
    // Without a callback the click does nothing and the button is not locked.
    if (!isAllowRetry || !OnRetryClickCB) return;
    isAllowRetry = false;
    if (auto* img = imgRetryLoading.get()) img->gameObject()->SetActive(true);
    if (auto* b = btnRetry.get()) b->SetInteractable(false);
    // The delayed unlock may come after the dialog is gone, so it holds a Ref and checks it.
    engine::Ref<DialogWaitingMult> self(this);
    Invoke(
        [self] {
            if (!self) return;
            if (auto* img = self->imgRetryLoading.get()) img->gameObject()->SetActive(false);
            if (auto* b = self->btnRetry.get()) b->SetInteractable(true);
            self->isAllowRetry = true;
        },
        kRetryLock);
    // Runs a copy, because OnDestroy clears the member and could do so during the call. The member
    // itself stays set for the next retry.
    StringAction action = OnRetryClickCB;
    action("retry");
}

void DialogWaitingMult::OnInviteClick() {
    if (inviteText) ShareSheet::ShareText(inviteText(RoomCode));
}

// ---- close

void DialogWaitingMult::OnClose(const std::string& data) {
    BaseGameDialog::OnClose(data);
    // Stops the countdown for every kind of close, so Update cannot run a callback afterwards.
    enableTimeOut = false;
    // The back key: the path of the look, once.
    if (data != BUTTON_ACTION_CLOSE || closing_) return;
    const bool quit =
        Statedialog == DIALOGWAITINSTATE::PAUSE || Statedialog == DIALOGWAITINSTATE::WRONGROM;
    closing_ = true;
    // One callback is taken according to the look, and the other is dropped unused.
    StringAction action = quit ? std::move(OnQuitClickCB) : std::move(OnQuitServerClickCB);
    OnQuitClickCB = nullptr;
    OnQuitServerClickCB = nullptr;
    if (action) action(quit ? "quit" : "serverquit");
}

void DialogWaitingMult::OnDestroy() {
    OnRetryClickCB = nullptr;
    BaseGameDialog::OnDestroy();
}
