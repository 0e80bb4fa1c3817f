#pragma once

#include <memory>

#include "engine/core/Prefab.h"

namespace engine {
class GameObject;
class Texture2D;
}  // namespace engine

namespace scenes {

// The customer-support template the support manager instantiates: the SDK's main component and
// screens on a canvas over everything but the toasts (start buttons, help centre, article,
// request form, the player's requests and a conversation, a message screen), and the
// support-name prompt on a canvas of its own.
engine::Prefab SupportTemplate();

// The support manager with its translation handler and template, and the web view manager
// with its bar textures, on `root`; the input mode and the backend's player id are handed
// down to them.
void AddSupportAndWebView(engine::GameObject& root);

// The customer-support dialog (no screen opens it in this title): a help-centre button, a
// my-requests button, and the textures of the "Create Request" button it draws over the help
// centre.
engine::Prefab CustomerSupportDialog();

// The web view bar's background textures (normal, pressed).
std::shared_ptr<engine::Texture2D> TopBarTexture(bool pressed);

}  // namespace scenes
