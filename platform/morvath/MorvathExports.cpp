// The C entry points of libmorvathDX: thin forwards to the process's one Core. Only these names
// leave the library (see morvathDX.map).
#include <lz4.h>

#include "platform/morvath/Core.h"
#include "platform/morvath/morvath_api.h"

// The extern "C" half switches off C++ name mangling, so a symbol is exported under exactly the
// name written here and a caller can look it up by that name. The visibility half keeps the symbol
// exported even when the build hides symbols by default. A new entry point needs this macro and
// also a line in morvathDX.map.
#define MORVATH_EXPORT extern "C" __attribute__((visibility("default")))

using morvath::Core;

namespace {
// Returns a reference to the one shared object, fetched again on each call, so the forwards below
// keep no state of their own in this file.
Core& C() {
    return Core::Get();
}
}  // namespace

MORVATH_EXPORT void InitMorvath(void) {
    C().Init();
}
// Results cross the C boundary as int 1 or 0 instead of bool, whose size callers in other
// languages may not agree on. Flags coming in are tested against 0, so any nonzero value counts as
// true.
MORVATH_EXPORT int StartGameMorvath(uint8_t* data, int datasize) {
    return C().StartGame(data, datasize) ? 1 : 0;
}
MORVATH_EXPORT void UpdateMorvath(void) {
    C().Update();
}
MORVATH_EXPORT void UpdateInMicroMorvath(int deltatime) {
    C().UpdateInMicro(deltatime);
}
MORVATH_EXPORT void UpdateSinglePlayMorvath(void) {
    C().UpdateSingle();
}
MORVATH_EXPORT void GetFrameBufferMorvath(uint8_t* buffer, int width, int height) {
    C().CopyFrame(buffer, width, height);
}
MORVATH_EXPORT void GetFirstPixelMorvath(uint8_t* buffer) {
    C().FirstPixel(buffer);
}
MORVATH_EXPORT void UpdateInputMorvath(uint8_t* player1, uint8_t* player2) {
    C().SetPads(player1, player2);
}
// Updates one player by passing null for the other, so Core::SetPads has to accept a null in
// either position.
MORVATH_EXPORT void UpdateInputP1Morvath(uint8_t* player) {
    C().SetPads(player, nullptr);
}
MORVATH_EXPORT void UpdateInputP2Morvath(uint8_t* player) {
    C().SetPads(nullptr, player);
}
// No length is passed here or in the setter below, so both sides must already agree on the buffer
// size. Machine.h fixes a state at 140,620 bytes.
MORVATH_EXPORT void GetStateMorvath(uint8_t* state) {
    C().GetState(state);
}
MORVATH_EXPORT void SetStateMorvath(uint8_t* state) {
    C().SetState(state);
}
MORVATH_EXPORT int SaveGameMorvath(const char* filepath) {
    return C().SaveState(filepath) ? 1 : 0;
}
// The crc is a signed int, so a value with its top bit set arrives negative: 0xFFFFFFFF comes in
// as -1.
MORVATH_EXPORT int LoadGameMorvath(const char* filepath, int crc) {
    return C().LoadState(filepath, crc) ? 1 : 0;
}
MORVATH_EXPORT void SetBramSavePath(const char* filepath) {
    C().SetBramPath(filepath);
}
MORVATH_EXPORT void LoadBram(void) {
    C().LoadBram();
}
MORVATH_EXPORT void SaveBram(void) {
    C().SaveBram();
}

MORVATH_EXPORT int LZ4Compress(uint8_t* source, uint8_t* dest, int sourceSize, int maxDestSize) {
    if (!source || !dest || sourceSize <= 0 || maxDestSize <= 0) return 0;
    // LZ4 returns 0 when the result does not fit in maxDestSize. Success is certain only if dest
    // holds LZ4_compressBound(sourceSize), which is size + size/255 + 16: for a 140,620-byte
    // state, 140,620 + 551 + 16 = 141,187 bytes.
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(source),
                                       reinterpret_cast<char*>(dest), sourceSize, maxDestSize);
    // Failure and refused arguments both come back as 0, so callers need a single test.
    return n > 0 ? n : 0;
}
MORVATH_EXPORT int LZ4DeCompress(uint8_t* source, uint8_t* dest, int compressedSize,
                                 int maxDecompressedSize) {
    // The callers pass the compressed length in the "decompressedSize" slot; the bounded decoder
    // reads no more than that and writes no more than the maximum.
    if (!source || !dest || compressedSize <= 0 || maxDecompressedSize <= 0) return -1;
    // Returns the number of bytes written, or a negative number for malformed input or a dest that
    // is too small. Unlike compression, failure here is below zero, not zero. A raw LZ4 block does
    // not record its own length, so compressedSize must be exactly what the compressor returned.
    return LZ4_decompress_safe(reinterpret_cast<const char*>(source), reinterpret_cast<char*>(dest),
                               compressedSize, maxDecompressedSize);
}

MORVATH_EXPORT void ShutDownMorvath(void) {
    C().Shutdown();
}
MORVATH_EXPORT void WriteRomAtMorvath(uint32_t address, uint8_t value) {
    C().WriteRom(address, value);
}
MORVATH_EXPORT uint8_t GetRomAtMorvath(uint32_t address) {
    return C().ReadRom(address);
}
MORVATH_EXPORT uint8_t GetByteAtMorvath(uint32_t address) {
    return C().ReadRam(address);
}
MORVATH_EXPORT void WriteByteAtMorvath(uint32_t address, uint32_t value) {
    C().WriteRam(address, value);
}
// The read takes a decimal flag that WriteValueAtMorvath lacks, so a number read with it set
// cannot be written back by passing the same flags.
MORVATH_EXPORT int GetValueAtMorvath(uint32_t address, int isShort, int isDecimal) {
    return C().ReadValue(address, isShort != 0, isDecimal != 0);
}
MORVATH_EXPORT void WriteValueAtMorvath(uint32_t address, uint32_t value, int isShort) {
    C().WriteValue(address, value, isShort != 0);
}
MORVATH_EXPORT void EnableSoundMorvath(int enable) {
    C().EnableSound(enable != 0);
}
MORVATH_EXPORT void OnPauseMorvath(void) {
    C().Pause();
}
MORVATH_EXPORT void OnResumeMorvath(void) {
    C().Resume();
}
MORVATH_EXPORT void OnEnterBackGroundMorvath(void) {
    C().EnterBackground();
}
MORVATH_EXPORT void OnEnterForeGroundMorvath(void) {
    C().EnterForeground();
}
MORVATH_EXPORT int GetFrameRewindBufferMorvath(uint8_t* buffer, int width, int height) {
    return C().RewindFrame(buffer, width, height) ? 1 : 0;
}
MORVATH_EXPORT void LoadGameReWindStateMorvath(void) {
    C().RewindSettle();
}
MORVATH_EXPORT void SetupGameReWindStateMorvath(int second) {
    C().SetupRewind(second);
}
MORVATH_EXPORT void UpdateContext(int focusStatus) {
    C().SetSoundContext(focusStatus != 0);
}

// The five dialog setters differ only in the slot constant. Each passes the callback and its
// dispatcher in one call, so neither can be replaced alone.
MORVATH_EXPORT void SetShowWaitingDialogFunc(MorvathStringCallback cb, MorvathDispatcher d) {
    C().Register(morvath::kDlgWaiting, cb, d);
}
MORVATH_EXPORT void SetCloseWaitingDialogFunc(MorvathStringCallback cb, MorvathDispatcher d) {
    C().Register(morvath::kDlgClose, cb, d);
}
MORVATH_EXPORT void SetShowWaitingDialogWithCodeFunc(MorvathStringCallback cb,
                                                     MorvathDispatcher d) {
    C().Register(morvath::kDlgCode, cb, d);
}
MORVATH_EXPORT void SetShowWaitingDialogWithRetryFunc(MorvathStringCallback cb,
                                                      MorvathDispatcher d) {
    C().Register(morvath::kDlgRetry, cb, d);
}
MORVATH_EXPORT void SetShowWrongRomNameDialogFunc(MorvathStringCallback cb, MorvathDispatcher d) {
    C().Register(morvath::kDlgWrongRom, cb, d);
}

MORVATH_EXPORT void SendQuitMessageToOther(void) {
    C().lan().SendQuit();
}
MORVATH_EXPORT int IsInMultiplayerModeMorvath(void) {
    return C().lan().multiplayer() ? 1 : 0;
}
MORVATH_EXPORT void ClientReConnectMorvath(void) {
    C().lan().Reconnect();
}
MORVATH_EXPORT void EnableSixButtonControllMorvath(int enable) {
    C().SetSixButtons(enable != 0);
}

// The result is passed through as a number, not reduced to 1 or 0 as in CreateClientMorvath. The
// host is text here but a 32-bit integer there, so the two arguments are not interchangeable.
MORVATH_EXPORT uint32_t CreateServerMorvath(const char* host, uint32_t port) {
    return C().lan().CreateServer(host, port);
}
MORVATH_EXPORT int IsClientConnectedMorvath(void) {
    return C().lan().GuestConnected() ? 1 : 0;
}
MORVATH_EXPORT int CreateClientMorvath(uint32_t host, uint32_t port) {
    return C().lan().CreateClient(host, port) ? 1 : 0;
}
MORVATH_EXPORT void DestroyedClientServerMorvath(void) {
    C().lan().Destroy();
}
// The core's network thread accepts the guest by itself; the host's per-frame poll has nothing
// left to do.
MORVATH_EXPORT void WaitingForClientConnectedMorvath(void) {}
MORVATH_EXPORT int IsClientConnectedtoServerMorvath(void) {
    return C().lan().ConnectedToServer() ? 1 : 0;
}
MORVATH_EXPORT void ForcedOnlineThreadUpdateMorvath(int enable) {
    C().lan().SetForced(enable != 0);
}
MORVATH_EXPORT void SetEmulatorForMultiPlayerMorvath(void) {
    C().lan().SetMultiplayer();
}

// --- Additions beyond the 52 -----------------------------------------------------------------

MORVATH_EXPORT int MorvathReadAudio(int16_t* out, int frames) {
    return C().ReadAudio(out, frames);
}
MORVATH_EXPORT int64_t MorvathRewindMemoryBytes(void) {
    return C().RewindBytes();
}
MORVATH_EXPORT int MorvathRewindFrames(void) {
    return C().RewindFrames();
}
MORVATH_EXPORT uint32_t MorvathServerPort(void) {
    return C().lan().ServerPort();
}
// Unlike the dialog setters, this takes no dispatcher with the callback.
MORVATH_EXPORT void MorvathSetLogFunc(MorvathStringCallback callback) {
    C().SetLog(callback);
}
MORVATH_EXPORT void MorvathTestFireDialogCallbacks(const char* text) {
    C().TestFireDialogs(text);
}

// Ends the network thread before the library's code goes away (dlclose or process exit).
__attribute__((destructor)) static void MorvathUnload() {
    Core::Get().lan().Destroy();
}
