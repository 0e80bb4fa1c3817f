#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "emulation/session/Emulator.h"
#include "emulation/session/IPlaySceneDialogs.h"

// morvath_api.h has a macro of the same name as the state-size constant below.
#pragma push_macro("MORVATH_STATE_SIZE")
#undef MORVATH_STATE_SIZE

// The emulator over libmorvathDX. Every operation is a thin forward to the core's entry points,
// which are static members of the same names: each is looked up by name on its first call
// (MorvathLibrary) and does nothing, or returns 0, when the library or the name is missing.
//
// The frame buffer is the screen texture's own storage (230,400 bytes from Init on, rows bottom
// to top, as the core delivers them and the texture keeps them): the core copies each frame and
// each rewind frame straight into it, and GetFrameBuffer returns it (the last frame copied).
//
// Threads: the main thread makes every call except Update (single and local play) and
// UpdateInMicro, UpdateInputP1/P2, GetGameState, SetGameState (online play), which the
// emulation thread makes; the core accepts main-thread calls while a step runs. curTexture and
// so the frame buffer belong to the main thread.
class TolvoMarquel : public Emulator,
                     public ISixButtonControll,
                     public IReWindFeature,
                     public ILocalMultiplayerFeature {
public:
    static constexpr int EMULATOR_WIDTH = 320;
    static constexpr int EMULATOR_HEIGHT = 240;
    static constexpr int TEXTURE_PIXEL_SIZE = 3;
    static constexpr int MORVATH_STATE_SIZE = 140620;
    static constexpr int FRAME_SIZE = EMULATOR_WIDTH * EMULATOR_HEIGHT * TEXTURE_PIXEL_SIZE;
    static constexpr int PAD_SIZE = 13;

    // The core's text callback and the dispatcher it calls it through (any thread of its own).
    using MorvathStringCallback = void (*)(const char* text);
    using MorvathDispatcher = void (*)(MorvathStringCallback callback, const char* text);

    void Init() override;
    void EmulatorSetBramSavePath(const std::string& filePath);
    bool StartGame(const std::vector<uint8_t>& data, int datasize) override;
    void Update() override;
    void UpdateInMicro(int delta) override;
    void UpdateSinglePlayer() override;
    void Render() override;
    void Destroyed() override;
    void OnPause() override;
    void OnResume() override;
    void OnEnterBackGround() override;
    void OnEnterForeGround() override;
    void UpdateSoundContext(bool focus) override;
    void EnableSound(bool enable) override;
    bool SaveGame(const std::string& filePath) override;
    bool LoadGame(const std::string& filePath, int crc) override;
    std::optional<std::vector<uint8_t>> GetGameState(bool compress) override;
    bool SetGameState(const std::vector<uint8_t>& state, bool decompress) override;
    using Emulator::UpdateInput;
    void UpdateInput(const uint8_t* player1, const uint8_t* player2) override;
    // Arrays shorter than 13 bytes are refused (the core reads 13).
    void UpdateInputP1(std::span<const uint8_t> key) override;
    void UpdateInputP2(std::span<const uint8_t> key) override;
    void WriteRomAt(uint32_t address, uint8_t value) override;
    uint8_t GetRomAt(uint32_t address) override;
    int GetValueAt(uint32_t address, bool isShort, bool isDecimal) override;
    int GetByteAt(uint32_t address) override;
    void WriteByteAt(uint32_t address, uint32_t value) override;
    void WriteValueAt(uint32_t address, uint32_t value, bool isShort) override;
    const std::vector<uint8_t>& GetFrameBuffer() override;
    // Registers the five dialog callbacks with the core through DelegateHandler, in the order
    // waiting, close, with code, with retry, wrong ROM. Needs a live DelegateHandler.
    void RegisterDelegate() override;

    void EnableSixButtonControll(bool enable) override;
    void SetupGameReWind(int second) override;
    bool RenderFrameRewindBuffer() override;
    void LoadGameReWindState() override;
    bool IsInMultiplayerMode() override;
    void SendQuitMessage() override;
    void ClientReconnect() override;

    // Copies a frame as the core delivers it (rows bottom to top, the texture's own order) into
    // an RGB24 texture of the frame's size unchanged, then applies it. No allocation; false
    // when the sizes do not match. (The bridge's own frames go into the texture directly.)
    static bool UploadFrame(std::span<const uint8_t> frame, engine::Texture2D& texture);

    // How the dialog callbacks find the live play scene: the play scene sets a locator that
    // returns it, or null once it is gone. Called on the main thread each time a callback
    // runs; with no locator, or a null answer, the callback is dropped.
    using PlaySceneLocator = std::function<IPlaySceneDialogs*()>;
    static void SetPlaySceneLocator(PlaySceneLocator locator);

    // The dialog callbacks (main thread, through DelegateHandler).
    static void ShowWaitingDialog(const char* text);
    static void CloseWaitingDialog(const char* text);
    static void ShowWaitingDialogWithCode(const char* text);
    static void ShowWaitingDialogWithRetry(const char* text);
    static void ShowWrongRomNameDialog(const char* text);

    // The core's entry points this bridge calls, with the C signatures of morvath_api.h.
    static void InitMorvath();
    static int StartGameMorvath(uint8_t* data, int datasize);
    static void UpdateMorvath();
    static void UpdateInMicroMorvath(int deltatime);
    static void UpdateSinglePlayMorvath();
    static void GetFrameBufferMorvath(uint8_t* buffer, int width, int height);
    static void GetFirstPixelMorvath(uint8_t* buffer);
    static void UpdateInputMorvath(uint8_t* player1, uint8_t* player2);
    static void UpdateInputP1Morvath(uint8_t* player);
    static void UpdateInputP2Morvath(uint8_t* player);
    static void GetStateMorvath(uint8_t* state);
    static void SetStateMorvath(uint8_t* state);
    static int SaveGameMorvath(const char* filepath);
    static int LoadGameMorvath(const char* filepath, int crc);
    static void SetBramSavePath(const char* filepath);
    static void LoadBram();
    static void SaveBram();
    static int LZ4Compress(uint8_t* source, uint8_t* dest, int sourceSize, int maxDestSize);
    static int LZ4DeCompress(uint8_t* source, uint8_t* dest, int decompressedSize,
                             int maxDecompressedSize);
    static void ShutDownMorvath();
    static void WriteRomAtMorvath(uint32_t address, uint8_t value);
    static uint8_t GetRomAtMorvath(uint32_t address);
    static uint8_t GetByteAtMorvath(uint32_t address);
    static void WriteByteAtMorvath(uint32_t address, uint32_t value);
    static int GetValueAtMorvath(uint32_t address, int isShort, int isDecimal);
    static void WriteValueAtMorvath(uint32_t address, uint32_t value, int isShort);
    static void EnableSoundMorvath(int enable);
    static void OnPauseMorvath();
    static void OnResumeMorvath();
    static void OnEnterBackGroundMorvath();
    static void OnEnterForeGroundMorvath();
    static int GetFrameRewindBufferMorvath(uint8_t* buffer, int width, int height);
    static void LoadGameReWindStateMorvath();
    static void SetupGameReWindStateMorvath(int second);
    static void UpdateContext(int focusStatus);
    static void SetShowWaitingDialogFunc(MorvathStringCallback callback,
                                         MorvathDispatcher dispatcher);
    static void SetCloseWaitingDialogFunc(MorvathStringCallback callback,
                                          MorvathDispatcher dispatcher);
    static void SetShowWaitingDialogWithCodeFunc(MorvathStringCallback callback,
                                                 MorvathDispatcher dispatcher);
    static void SetShowWaitingDialogWithRetryFunc(MorvathStringCallback callback,
                                                  MorvathDispatcher dispatcher);
    static void SetShowWrongRomNameDialogFunc(MorvathStringCallback callback,
                                              MorvathDispatcher dispatcher);
    static void SendQuitMessageToOther();
    static int IsInMultiplayerModeMorvath();
    static void ClientReConnectMorvath();
    static void EnableSixButtonControllMorvath(int enable);
    // Local-network play: the host number is the server's IPv4 address (host order), 0 when
    // no server could be made.
    static uint32_t CreateServerMorvath(const char* host, uint32_t port);
    static int IsClientConnectedMorvath();
    static int CreateClientMorvath(uint32_t host, uint32_t port);
    static void DestroyedClientServerMorvath();
    static void WaitingForClientConnectedMorvath();
    static int IsClientConnectedtoServerMorvath();
    static void ForcedOnlineThreadUpdateMorvath(int enable);
    static void SetEmulatorForMultiPlayerMorvath();
    // Our core's sound (not one of the 44): up to `frames` mono 48 kHz samples, the rest
    // silence; returns the samples that were real.
    static int MorvathReadAudio(int16_t* out, int frames);
    static void MorvathSetLogFunc(MorvathStringCallback callback);

    // The core's sound as float samples for an engine audio feed.
    static size_t ReadSound(float* mono, size_t frames);

private:
    // The screen texture's pixels when it is the 320 x 240 RGB24 texture Init made, else null
    // (logged once).
    uint8_t* FrameStorage();
    static IPlaySceneDialogs* FindPlayScene(const char* callback);
};

#pragma pop_macro("MORVATH_STATE_SIZE")
