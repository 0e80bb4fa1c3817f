#pragma once

namespace vh::test {

// Registers "RenderProbe": a main camera, a red square (a sprite renderer) that moves 5 pixels
// a frame along each arrow key held, and an overlay canvas with a title bar.
inline constexpr const char* kProbeScene = "RenderProbe";
inline constexpr float kProbeStep = 5;  // pixels a frame
void RegisterProbeScene();

}  // namespace vh::test
