// The lobby's room requests and the invite texts.
#include "backend/CorvaneSDK.h"
#include "backend/CorvaneSDKInternal.h"
#include "backend/CorvaneSettings.h"
#include "common/Strings.h"
#include "engine/core/MainThread.h"
#include "engine/net/Url.h"
#include "framework/GameConfigs.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"

using engine::net::FormField;
using engine::net::HttpRequest;
namespace replies = corvane_replies;

namespace {

// The lobby's `data`: a match server and a token, or none when it names no usable server.
std::optional<LoobyDataResult> ReadLobbyData(const replies::Json& data) {
    if (!data.is_object()) return std::nullopt;
    LoobyDataResult r;
    r.domain = replies::Text(data, "domain");
    // A missing or unreadable port leaves the default of LoobyDataResult, and IsUsable below
    // decides whether that will do.
    if (auto it = data.find("port"); it != data.end())
        if (auto port = replies::Int32(*it)) r.port = *port;
    r.token = replies::Text(data, "token");
    // Only a JSON integer is taken. The same number sent as text, such as "1700000000", leaves the
    // default.
    if (auto it = data.find("expiredTime"); it != data.end() && it->is_number_integer())
        r.expiredTime = it->get<int64_t>();
    // The fields above are read leniently; this is the one place where an incomplete answer is
    // turned down.
    if (!r.IsUsable()) return std::nullopt;
    return r;
}

// Prefers the address of the running client. Without a client, or with an empty address, it is
// rebuilt from the settings, so invite links can be made before a client exists.
std::string ApiBase() {
    if (auto* sdk = CorvaneSDK::instance(); sdk && !sdk->BASE_CLOUD_URL.empty())
        return sdk->BASE_CLOUD_URL;
    const CorvaneSettings settings = CorvaneSettings::Load();
    return CorvaneSettings::Origin("https://", settings.backendHost) + "/" +
           CorvaneSDK::BASE_CLOUD + "/";
}

// The game code is lowered for the link: a code of "ABC" gives "invite/abc" after the base.
std::string InviteBase() {
    return ApiBase() + "invite/" + common::Lower(GameConfigs::GameCode);
}

}  // namespace

// Differs from CreateMachineRequest only in the path; LobbyRequest does the rest for both.
void CorvaneSDK::QuickJoinMachineRequest(const std::string& gameId, const std::string& gameVersion,
                                         OnSucceed<LoobyDataResult> succeed, OnFailed failed) {
    LobbyRequest("room/quick_join", {{"gameId", gameId}, {"gameVersion", gameVersion}},
                 std::move(succeed), std::move(failed));
}

void CorvaneSDK::CreateMachineRequest(const std::string& gameId, const std::string& gameVersion,
                                      OnSucceed<LoobyDataResult> succeed, OnFailed failed) {
    LobbyRequest("room/create", {{"gameId", gameId}, {"gameVersion", gameVersion}},
                 std::move(succeed), std::move(failed));
}

// Sends the room along as a third form field, because here the caller names the room to look for.
void CorvaneSDK::FindMachineRequest(const std::string& gameId, const std::string& gameVersion,
                                    const std::string& room, OnSucceed<LoobyDataResult> succeed,
                                    OnFailed failed) {
    LobbyRequest("room/find", {{"gameId", gameId}, {"gameVersion", gameVersion}, {"room", room}},
                 std::move(succeed), std::move(failed));
}

// Common path of the three room requests. It works through instance() and not `this`, so a run
// without a client still gets an answer.
void CorvaneSDK::LobbyRequest(const char* path, std::vector<FormField> form,
                              OnSucceed<LoobyDataResult> succeed, OnFailed failed) {
    CorvaneSDK* sdk = instance();
    if (!sdk) {
        // No backend client in this run: the caller hears so on the next frame.
        engine::MainThread::Post([failed = std::move(failed)] {
            if (failed) failed(ERR_EXCEPTION, MSG_EXCEPTION);
        });
        return;
    }
    // Neither the request nor the reply (it carries the match-server token) is logged.
    HttpRequest request = sdk->Request(HttpRequest::Method::Post, sdk->BASE_LOBBY_URL + path,
                                       std::move(form), kBothHeaders);
    // only200 is true here, while the game-service requests pass false, so the envelope's status
    // is held to the stricter rule.
    sdk->StartEnvelope(
        std::move(request), ERR_EXCEPTION, /*only200=*/true,
        [succeed = std::move(succeed)](const replies::Envelope& envelope) {
            auto data = ReadLobbyData(envelope.data);
            if (!data) return false;  // 102 "Invalid reply": nothing to connect to
            if (succeed) succeed(*data);
            return true;
        },
        std::move(failed));
}

// The link is appended directly to the localized text, so any space between them must come from
// that text. A room "AB12" ends the message with "?goto=multiplayer&room=AB12".
std::string CorvaneSDK::GenerateLinkInviteToJoinRoom(const std::string& roomid) {
    return StringFormat(MyLocalizationManager::LoadKey("_MULTIPLAYER_INVITE_JOIN_ROOM"),
                        GameConfigs::gameAlias) +
           InviteBase() + "?goto=multiplayer&room=" + engine::net::EncodeComponent(roomid);
}

// Same build as the room invite, but the link carries no room.
std::string CorvaneSDK::GenerateLinkInviteFriend() {
    return StringFormat(MyLocalizationManager::LoadKey("_INVITE_FRIENDS"), GameConfigs::gameAlias) +
           InviteBase() + "?goto=invite";
}
