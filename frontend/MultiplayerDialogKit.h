#pragma once

#include <string>

#include "engine/core/Prefab.h"
#include "framework/GameManager.h"

class BaseGameDialog;

// What the two-player menus share: the main menu's button lock, the "Connection"
// confirmations, the login, and the start of play.
namespace multiplayer_dialogs {

inline constexpr float kLockClearSeconds = 0.5f;
inline constexpr const char* kConnectionTitle = "Connection";
inline constexpr const char* kServerError = "_MESSAGE_MULTI_SERVER_ERROR";

std::string L(const std::string& key);
// The main menu's lock is set (presses are ignored then).
bool MenuLocked();
// Clears the main menu's lock 0.5 s from now.
void ClearMenuLockLater();
// The confirmation titled "Connection" with the localised key.
void ShowConnection(const std::string& key);
// A server's message as a key, or the generic server error when it has none.
std::string ServerKey(const std::string& message);
// A confirmation without header with the localised key.
void ShowPlain(const std::string& key);
// The login on the match server with the title's code and version.
void SendLogin();
// Sets the play mode and starts play through the main menu's start region.
void StartPlay(PlayingMode mode);
BaseGameDialog* Open(const engine::Prefab& dialogTemplate, const std::string& data);

}  // namespace multiplayer_dialogs
