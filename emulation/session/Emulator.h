#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/gfx/Texture2D.h"

// The pad-state manager of the two players (input/GameInputController.h).
class GameInputController;

// The console as the play session sees it. Byte arrays of the core: a frame is 320 x 240 x 3
// bytes (R, G, B), a machine state 140,620 bytes, a pad array 13 bytes (1 = pressed).
class Emulator {
public:
    virtual ~Emulator() = default;

    virtual void Init() = 0;
    // The ROM image and how many of its bytes to load; false when it was not started.
    virtual bool StartGame(const std::vector<uint8_t>& data, int datasize) = 0;
    // One frame; blocks until the next one is due.
    virtual void Update() = 0;
    // One frame within a budget of delta microseconds.
    virtual void UpdateInMicro(int delta) {}
    // Copies the current frame into the screen texture.
    virtual void Render() = 0;
    virtual void Destroyed() = 0;
    virtual void OnPause() = 0;
    virtual void OnResume() = 0;
    virtual void OnEnterBackGround() = 0;
    virtual void OnEnterForeGround() = 0;
    virtual void UpdateSoundContext(bool focus) = 0;
    virtual void EnableSound(bool enable) = 0;
    virtual bool SaveGame(const std::string& filePath) = 0;
    // False when the file was refused; the running game is then left as it was.
    virtual bool LoadGame(const std::string& filePath, int crc) = 0;
    // The machine state, LZ4-compressed when asked; none when compression failed.
    virtual std::optional<std::vector<uint8_t>> GetGameState(bool compress) = 0;
    // False, with the machine unchanged, for anything that is not (or does not decompress to)
    // exactly one machine state.
    virtual bool SetGameState(const std::vector<uint8_t>& state, bool decompress) = 0;
    // Both players' pad arrays, 13 bytes each; null keeps that player's previous pad.
    virtual void UpdateInput(const uint8_t* player1, const uint8_t* player2) = 0;
    // Hands the pad-state manager's two arrays (its `keys`) to the overload above. It is defined
    // together with GameInputController; until that class is built in, nothing may call it.
    void UpdateInput(GameInputController& inputController);
    virtual void UpdateInputP1(std::span<const uint8_t> key) {}
    virtual void UpdateInputP2(std::span<const uint8_t> key) {}
    virtual void WriteRomAt(uint32_t address, uint8_t value) {}
    virtual uint8_t GetRomAt(uint32_t address) { return 0; }
    virtual int GetValueAt(uint32_t address, bool isShort, bool isDecimal) = 0;
    virtual int GetByteAt(uint32_t address) = 0;
    virtual void WriteByteAt(uint32_t address, uint32_t value) {}
    virtual void UpdateSinglePlayer() {}
    virtual void WriteValueAt(uint32_t address, uint32_t value, bool isShort) {}
    // The last frame copied (not a copy), rows bottom to top: the screen texture's order.
    virtual const std::vector<uint8_t>& GetFrameBuffer() = 0;
    virtual void RegisterDelegate() {}

    const std::shared_ptr<engine::Texture2D>& GetCurrentTexture() const { return curTexture; }

    // The screen texture, 320 x 240 RGB24.
    std::shared_ptr<engine::Texture2D> curTexture;
};

// Feature interfaces: callers test for them (dynamic_cast) before use.
class ISixButtonControll {
public:
    virtual ~ISixButtonControll() = default;
    virtual void EnableSixButtonControll(bool enable) = 0;
};

class IReWindFeature {
public:
    virtual ~IReWindFeature() = default;
    virtual void SetupGameReWind(int second) = 0;
    // Shows the next rewind frame; false once the playback is over (the picture stays).
    virtual bool RenderFrameRewindBuffer() = 0;
    virtual void LoadGameReWindState() = 0;
};

class ILocalMultiplayerFeature {
public:
    virtual ~ILocalMultiplayerFeature() = default;
    virtual bool IsInMultiplayerMode() = 0;
    virtual void SendQuitMessage() = 0;
    virtual void ClientReconnect() = 0;
};
