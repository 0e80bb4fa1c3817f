// C interface of libmorvathDX, the console core. The library is loaded at run time
// (dlopen "libmorvathDX.so" from the app's library folder, each name looked up with dlsym), so
// this header is for the types, constants and the documented contract; nothing needs to link
// against the library.
//
// Conventions: bool is a 32-bit int (0 false, non-zero true); byte is uint8_t; strings are
// NUL-terminated and copied by the core when kept; a null pointer where a buffer is expected
// makes the call do nothing. The machine is one per process: every entry point works on it.
#pragma once

#include <stdint.h>

#define MORVATH_WIDTH 320
#define MORVATH_HEIGHT 240
#define MORVATH_PIXEL_SIZE 3
#define MORVATH_FRAME_SIZE (MORVATH_WIDTH * MORVATH_HEIGHT * MORVATH_PIXEL_SIZE)
#define MORVATH_STATE_SIZE 140620
#define MORVATH_PAD_SIZE 13
#define MORVATH_FPS 60

// Frames (GetFrameBufferMorvath, GetFrameRewindBufferMorvath): 320 x 240 pixels of 3 bytes
// (R G B), no padding, rows bottom to top: the first row is the picture's bottom line and the
// last row its top line, the order of a texture whose pixel (0, 0) is the lower-left one. Pixel
// (x, y) of the picture counted from the top is at byte ((MORVATH_HEIGHT - 1 - y) *
// MORVATH_WIDTH + x) * 3, so a frame goes into such a texture as one block, unchanged.

// Pad array indices (1 = pressed).
#define MORVATH_BTN_A 0
#define MORVATH_BTN_B 1
#define MORVATH_BTN_C 2
#define MORVATH_BTN_X 3
#define MORVATH_BTN_Y 4
#define MORVATH_BTN_Z 5
#define MORVATH_BTN_START 6
#define MORVATH_BTN_MODE 7
#define MORVATH_BTN_UP 8
#define MORVATH_BTN_DOWN 9
#define MORVATH_BTN_LEFT 10
#define MORVATH_BTN_RIGHT 11
#define MORVATH_BTN_REWIND 12

// Emulated RAM (addresses of the RAM entry points, 0x0000-0xFFFF, and the same RAM again at
// 0xFF0000-0xFFFFFF; outside reads give 0 and outside writes are ignored). All values are
// little-endian. GetValueAtMorvath: isShort reads 16 bits, otherwise 32 bits (returned as the int
// of the same bits); isDecimal decodes the value as packed BCD (one decimal digit a nibble, a
// nibble above 9 makes the read 0). The high score of every title: MORVATH_RAM_HISCORE, isShort
// false, isDecimal true. WriteValueAtMorvath writes the low 16 (isShort) or 32 bits of the value
// unchanged (no BCD encoding).
#define MORVATH_RAM_SIZE 0x10000
#define MORVATH_RAM_FRAME 0x0000   /* 32-bit binary: frames run since the ROM started */
#define MORVATH_RAM_SCORE1 0x0010  /* 32-bit BCD: player 1 score */
#define MORVATH_RAM_SCORE2 0x0014  /* 32-bit BCD: player 2 score */
#define MORVATH_RAM_COINS 0x0018   /* 16-bit binary: coins collected by both players */
#define MORVATH_RAM_HISCORE 0x001C /* 32-bit BCD: high score, kept in backup RAM */
#define MORVATH_RAM_PLAYER1 0x0030 /* 16-bit x, then 16-bit y, of player 1's sprite */
#define MORVATH_RAM_PLAYER2 0x0040 /* the same for player 2 */

// Audio pulled by the desktop layer: mono signed 16-bit at this rate, one frame of the machine
// makes 800 samples.
#define MORVATH_AUDIO_RATE 48000

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*MorvathStringCallback)(const char* text);
typedef void (*MorvathDispatcher)(MorvathStringCallback callback, const char* text);

// --- The 52 entry points -------------------------------------------------------------------

void InitMorvath(void);
// Refuses (0) an image that is not a valid ROM of this console; the running game then stays.
int StartGameMorvath(uint8_t* data, int datasize);
// One frame, then blocks until the next one is due (60 a second), also while paused.
void UpdateMorvath(void);
// Exactly one frame; sleeps for what is left of deltatime microseconds, never longer.
void UpdateInMicroMorvath(int deltatime);
// One frame without blocking (in two-player play only when the peer's input is there).
void UpdateSinglePlayMorvath(void);
// Copies the last frame (rows bottom to top, see above); only 320 x 240 is accepted.
void GetFrameBufferMorvath(uint8_t* buffer, int width, int height);
// The first 3 bytes of that frame: the picture's lower-left pixel.
void GetFirstPixelMorvath(uint8_t* buffer);
// 13-byte pad arrays; a null array keeps that player's previous pad. In two-player play over the
// local network player1 is this device's pad and player2 is ignored.
void UpdateInputMorvath(uint8_t* player1, uint8_t* player2);
void UpdateInputP1Morvath(uint8_t* player);
void UpdateInputP2Morvath(uint8_t* player);
void GetStateMorvath(uint8_t* state);
void SetStateMorvath(uint8_t* state);
int SaveGameMorvath(const char* filepath);
// crc 0 means "don't check"; otherwise it must equal the ROM id (CRC32 of the ROM image).
// A missing, short, corrupt, wrong-version or other-ROM file is refused (0), state unchanged.
int LoadGameMorvath(const char* filepath, int crc);
void SetBramSavePath(const char* filepath);
void LoadBram(void);
void SaveBram(void);
// One LZ4 block; returns its length, 0 on failure.
int LZ4Compress(uint8_t* source, uint8_t* dest, int sourceSize, int maxDestSize);
// Bounded decode of one LZ4 block: compressedSize is the block's length (the callers pass it as
// "decompressedSize"). Returns the number of bytes decoded, negative when the block is invalid
// or does not fit in maxDecompressedSize.
int LZ4DeCompress(uint8_t* source, uint8_t* dest, int compressedSize, int maxDecompressedSize);
void ShutDownMorvath(void);
void WriteRomAtMorvath(uint32_t address, uint8_t value);
uint8_t GetRomAtMorvath(uint32_t address);
uint8_t GetByteAtMorvath(uint32_t address);
void WriteByteAtMorvath(uint32_t address, uint32_t value);
int GetValueAtMorvath(uint32_t address, int isShort, int isDecimal);
void WriteValueAtMorvath(uint32_t address, uint32_t value, int isShort);
void EnableSoundMorvath(int enable);
void OnPauseMorvath(void);
void OnResumeMorvath(void);
void OnEnterBackGroundMorvath(void);
void OnEnterForeGroundMorvath(void);
// Rewind playback, newest frame first, one a call, in the same row order as
// GetFrameBufferMorvath; 0 once it is over (buffer then untouched).
int GetFrameRewindBufferMorvath(uint8_t* buffer, int width, int height);
void LoadGameReWindStateMorvath(void);
// 0 or less switches the history off; at most 600 seconds are kept.
void SetupGameReWindStateMorvath(int second);
void UpdateContext(int focusStatus);
void SetShowWaitingDialogFunc(MorvathStringCallback callback, MorvathDispatcher dispatcher);
void SetCloseWaitingDialogFunc(MorvathStringCallback callback, MorvathDispatcher dispatcher);
void SetShowWaitingDialogWithCodeFunc(MorvathStringCallback callback, MorvathDispatcher dispatcher);
void SetShowWaitingDialogWithRetryFunc(MorvathStringCallback callback,
                                       MorvathDispatcher dispatcher);
void SetShowWrongRomNameDialogFunc(MorvathStringCallback callback, MorvathDispatcher dispatcher);
void SendQuitMessageToOther(void);
int IsInMultiplayerModeMorvath(void);
void ClientReConnectMorvath(void);
void EnableSixButtonControllMorvath(int enable);

// Local-network two-player play. The host number is the IPv4 address of the server as a host-
// order uint32 (127.0.0.1 is 2130706433); the dialogs show it in base 36.
uint32_t CreateServerMorvath(const char* host, uint32_t port);
int IsClientConnectedMorvath(void);
int CreateClientMorvath(uint32_t host, uint32_t port);
void DestroyedClientServerMorvath(void);
void WaitingForClientConnectedMorvath(void);
int IsClientConnectedtoServerMorvath(void);
void ForcedOnlineThreadUpdateMorvath(int enable);
void SetEmulatorForMultiPlayerMorvath(void);

// --- Additions beyond the 52 ----------------------------------------------------------------

// Pulls up to `frames` mono samples of the sound output (MORVATH_AUDIO_RATE); the rest of `out`
// is filled with silence. Returns how many samples were real output.
int MorvathReadAudio(int16_t* out, int frames);
// Memory held by the rewind history in bytes, and the number of states it can play back.
int64_t MorvathRewindMemoryBytes(void);
int MorvathRewindFrames(void);
// The TCP port the local-network server listens on (useful with port 0), 0 when none.
uint32_t MorvathServerPort(void);
// Test hook: calls the dispatcher of every registered dialog callback, in registration-table
// order (show, close, with code, with retry, wrong ROM), with `text`, from a thread of the core,
// and returns when all have been dispatched.
void MorvathTestFireDialogCallbacks(const char* text);

#ifdef __cplusplus
}
#endif
