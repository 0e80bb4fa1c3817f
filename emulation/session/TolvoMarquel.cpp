/*
 * Bridges the session's calls to the native core. Each static entry point looks up its namesake in
 * the shared library on first use and does nothing, or gives a fixed fallback answer, when the
 * name is missing; the operations below add size checks, conversions and the order of core calls.
 * Pictures go from the core straight into the pixels of curTexture, which Init must create first
 * and which live and rewind frames share. Backup RAM is read after the core accepts a ROM or state
 * file and written on pause. Dialog callbacks run the other way, from the core to the play scene
 * the locator finds.
 */
#include "emulation/session/TolvoMarquel.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "emulation/session/MorvathLibrary.h"
#include "engine/core/Log.h"
#include "framework/DelegateHandler.h"
#include "framework/StringFormat.h"

namespace {

// F comes from the declaration of the wrapper itself, and dlsym gives back a bare address, so
// nothing compares the two signatures. A parameter changed in the header without the same change
// in the library still compiles and then calls with the wrong arguments.
template <class F>
F Lookup(const char* name) {
    return reinterpret_cast<F>(MorvathLibrary::Symbol(name));
}

// The entry point of that name, looked up on the first call and kept (null when missing).
#define MORVATH_ENTRY(name) static const auto fn = Lookup<decltype(&TolvoMarquel::name)>(#name)

// A static inside the function is built on first use, so the locator can be set from another
// file's static initialisation without depending on link order.
TolvoMarquel::PlaySceneLocator& Locator() {
    static TolvoMarquel::PlaySceneLocator locator;
    return locator;
}

// Building a std::string from a null pointer is undefined, so text from the core passes through
// here and null becomes an empty string.
std::string Text(const char* text) {
    return text ? text : "";
}

}  // namespace

// --- Entry points ----------------------------------------------------------------------------

void TolvoMarquel::InitMorvath() {
    // The macro turns the method's name into the string that is looked up, so renaming a wrapper
    // also changes the symbol it asks for. The language makes the first initialisation of a local
    // static thread-safe, so the main and emulation threads may both arrive here first. A missing
    // name is remembered as null and is not looked up again.
    MORVATH_ENTRY(InitMorvath);
    if (fn) fn();
}
int TolvoMarquel::StartGameMorvath(uint8_t* data, int datasize) {
    MORVATH_ENTRY(StartGameMorvath);
    // The fallback 0 is also the core's refusal, so StartGame reports a missing library as a
    // failed start.
    return fn ? fn(data, datasize) : 0;
}
void TolvoMarquel::UpdateMorvath() {
    MORVATH_ENTRY(UpdateMorvath);
    if (fn) fn();
}
void TolvoMarquel::UpdateInMicroMorvath(int deltatime) {
    MORVATH_ENTRY(UpdateInMicroMorvath);
    if (fn) fn(deltatime);
}
void TolvoMarquel::UpdateSinglePlayMorvath() {
    MORVATH_ENTRY(UpdateSinglePlayMorvath);
    if (fn) fn();
}
int TolvoMarquel::MorvathReadAudio(int16_t* out, int frames) {
    MORVATH_ENTRY(MorvathReadAudio);
    return fn ? fn(out, frames) : 0;
}

void TolvoMarquel::MorvathSetLogFunc(MorvathStringCallback callback) {
    MORVATH_ENTRY(MorvathSetLogFunc);
    if (fn) fn(callback);
}

// Converts the core's 16-bit samples to floats from -1 up to just below 1: -32768 gives -1.0,
// 16384 gives 0.5 and 32767 about 0.99997. Only the samples received are written; the rest of mono
// keeps its old content, so the caller must use the returned count.
size_t TolvoMarquel::ReadSound(float* mono, size_t frames) {
    // One buffer per calling thread, kept between calls: it needs no lock, and it allocates only
    // when a request exceeds the largest one so far.
    static thread_local std::vector<int16_t> pcm;
    pcm.resize(frames);
    // The entry point counts in int, so a larger request is cut to INT_MAX before the cast instead
    // of wrapping to a negative number.
    int got = MorvathReadAudio(pcm.data(), static_cast<int>(std::min<size_t>(frames, INT_MAX)));
    for (int i = 0; i < got; ++i) mono[i] = pcm[static_cast<size_t>(i)] / 32768.0f;
    return got > 0 ? static_cast<size_t>(got) : 0;
}

void TolvoMarquel::GetFrameBufferMorvath(uint8_t* buffer, int width, int height) {
    MORVATH_ENTRY(GetFrameBufferMorvath);
    if (fn) fn(buffer, width, height);
}
void TolvoMarquel::GetFirstPixelMorvath(uint8_t* buffer) {
    MORVATH_ENTRY(GetFirstPixelMorvath);
    if (fn) fn(buffer);
}
void TolvoMarquel::UpdateInputMorvath(uint8_t* player1, uint8_t* player2) {
    MORVATH_ENTRY(UpdateInputMorvath);
    if (fn) fn(player1, player2);
}
void TolvoMarquel::UpdateInputP1Morvath(uint8_t* player) {
    MORVATH_ENTRY(UpdateInputP1Morvath);
    if (fn) fn(player);
}
void TolvoMarquel::UpdateInputP2Morvath(uint8_t* player) {
    MORVATH_ENTRY(UpdateInputP2Morvath);
    if (fn) fn(player);
}
void TolvoMarquel::GetStateMorvath(uint8_t* state) {
    MORVATH_ENTRY(GetStateMorvath);
    if (fn) fn(state);
}
void TolvoMarquel::SetStateMorvath(uint8_t* state) {
    MORVATH_ENTRY(SetStateMorvath);
    if (fn) fn(state);
}
int TolvoMarquel::SaveGameMorvath(const char* filepath) {
    MORVATH_ENTRY(SaveGameMorvath);
    // A zero means failure here and in LoadGameMorvath; SaveGame and LoadGame turn it into false.
    return fn ? fn(filepath) : 0;
}
int TolvoMarquel::LoadGameMorvath(const char* filepath, int crc) {
    MORVATH_ENTRY(LoadGameMorvath);
    return fn ? fn(filepath, crc) : 0;
}
void TolvoMarquel::SetBramSavePath(const char* filepath) {
    MORVATH_ENTRY(SetBramSavePath);
    if (fn) fn(filepath);
}
void TolvoMarquel::LoadBram() {
    MORVATH_ENTRY(LoadBram);
    if (fn) fn();
}
void TolvoMarquel::SaveBram() {
    MORVATH_ENTRY(SaveBram);
    if (fn) fn();
}
int TolvoMarquel::LZ4Compress(uint8_t* source, uint8_t* dest, int sourceSize, int maxDestSize) {
    MORVATH_ENTRY(LZ4Compress);
    // GetGameState reads this 0 as a failed compression and returns no state.
    return fn ? fn(source, dest, sourceSize, maxDestSize) : 0;
}
int TolvoMarquel::LZ4DeCompress(uint8_t* source, uint8_t* dest, int decompressedSize,
                                int maxDecompressedSize) {
    MORVATH_ENTRY(LZ4DeCompress);
    // The fallback is negative, unlike that of the other wrappers, so a missing decoder looks like
    // a block that could not be decoded and SetGameState refuses it.
    return fn ? fn(source, dest, decompressedSize, maxDecompressedSize) : -1;
}
void TolvoMarquel::ShutDownMorvath() {
    MORVATH_ENTRY(ShutDownMorvath);
    if (fn) fn();
}
void TolvoMarquel::WriteRomAtMorvath(uint32_t address, uint8_t value) {
    MORVATH_ENTRY(WriteRomAtMorvath);
    if (fn) fn(address, value);
}
uint8_t TolvoMarquel::GetRomAtMorvath(uint32_t address) {
    MORVATH_ENTRY(GetRomAtMorvath);
    return fn ? fn(address) : 0;
}
uint8_t TolvoMarquel::GetByteAtMorvath(uint32_t address) {
    MORVATH_ENTRY(GetByteAtMorvath);
    return fn ? fn(address) : 0;
}
void TolvoMarquel::WriteByteAtMorvath(uint32_t address, uint32_t value) {
    MORVATH_ENTRY(WriteByteAtMorvath);
    if (fn) fn(address, value);
}
int TolvoMarquel::GetValueAtMorvath(uint32_t address, int isShort, int isDecimal) {
    MORVATH_ENTRY(GetValueAtMorvath);
    return fn ? fn(address, isShort, isDecimal) : 0;
}
void TolvoMarquel::WriteValueAtMorvath(uint32_t address, uint32_t value, int isShort) {
    MORVATH_ENTRY(WriteValueAtMorvath);
    if (fn) fn(address, value, isShort);
}
void TolvoMarquel::EnableSoundMorvath(int enable) {
    MORVATH_ENTRY(EnableSoundMorvath);
    if (fn) fn(enable);
}
void TolvoMarquel::OnPauseMorvath() {
    MORVATH_ENTRY(OnPauseMorvath);
    if (fn) fn();
}
void TolvoMarquel::OnResumeMorvath() {
    MORVATH_ENTRY(OnResumeMorvath);
    if (fn) fn();
}
void TolvoMarquel::OnEnterBackGroundMorvath() {
    MORVATH_ENTRY(OnEnterBackGroundMorvath);
    if (fn) fn();
}
void TolvoMarquel::OnEnterForeGroundMorvath() {
    MORVATH_ENTRY(OnEnterForeGroundMorvath);
    if (fn) fn();
}
int TolvoMarquel::GetFrameRewindBufferMorvath(uint8_t* buffer, int width, int height) {
    MORVATH_ENTRY(GetFrameRewindBufferMorvath);
    // A zero ends the rewind playback, so without this entry point RenderFrameRewindBuffer returns
    // false at once.
    return fn ? fn(buffer, width, height) : 0;
}
void TolvoMarquel::LoadGameReWindStateMorvath() {
    MORVATH_ENTRY(LoadGameReWindStateMorvath);
    if (fn) fn();
}
void TolvoMarquel::SetupGameReWindStateMorvath(int second) {
    MORVATH_ENTRY(SetupGameReWindStateMorvath);
    if (fn) fn(second);
}
void TolvoMarquel::UpdateContext(int focusStatus) {
    MORVATH_ENTRY(UpdateContext);
    if (fn) fn(focusStatus);
}
// RegisterDelegate passes the addresses of this setter and the four after it to the
// DelegateHandler, so the five keep one signature: a callback, then a dispatcher.
void TolvoMarquel::SetShowWaitingDialogFunc(MorvathStringCallback callback,
                                            MorvathDispatcher dispatcher) {
    MORVATH_ENTRY(SetShowWaitingDialogFunc);
    if (fn) fn(callback, dispatcher);
}
void TolvoMarquel::SetCloseWaitingDialogFunc(MorvathStringCallback callback,
                                             MorvathDispatcher dispatcher) {
    MORVATH_ENTRY(SetCloseWaitingDialogFunc);
    if (fn) fn(callback, dispatcher);
}
void TolvoMarquel::SetShowWaitingDialogWithCodeFunc(MorvathStringCallback callback,
                                                    MorvathDispatcher dispatcher) {
    MORVATH_ENTRY(SetShowWaitingDialogWithCodeFunc);
    if (fn) fn(callback, dispatcher);
}
void TolvoMarquel::SetShowWaitingDialogWithRetryFunc(MorvathStringCallback callback,
                                                     MorvathDispatcher dispatcher) {
    MORVATH_ENTRY(SetShowWaitingDialogWithRetryFunc);
    if (fn) fn(callback, dispatcher);
}
void TolvoMarquel::SetShowWrongRomNameDialogFunc(MorvathStringCallback callback,
                                                 MorvathDispatcher dispatcher) {
    MORVATH_ENTRY(SetShowWrongRomNameDialogFunc);
    if (fn) fn(callback, dispatcher);
}
void TolvoMarquel::SendQuitMessageToOther() {
    MORVATH_ENTRY(SendQuitMessageToOther);
    if (fn) fn();
}
int TolvoMarquel::IsInMultiplayerModeMorvath() {
    MORVATH_ENTRY(IsInMultiplayerModeMorvath);
    return fn ? fn() : 0;
}
void TolvoMarquel::ClientReConnectMorvath() {
    MORVATH_ENTRY(ClientReConnectMorvath);
    if (fn) fn();
}
void TolvoMarquel::EnableSixButtonControllMorvath(int enable) {
    MORVATH_ENTRY(EnableSixButtonControllMorvath);
    if (fn) fn(enable);
}
uint32_t TolvoMarquel::CreateServerMorvath(const char* host, uint32_t port) {
    MORVATH_ENTRY(CreateServerMorvath);
    return fn ? fn(host, port) : 0;
}
int TolvoMarquel::IsClientConnectedMorvath() {
    MORVATH_ENTRY(IsClientConnectedMorvath);
    return fn ? fn() : 0;
}
int TolvoMarquel::CreateClientMorvath(uint32_t host, uint32_t port) {
    MORVATH_ENTRY(CreateClientMorvath);
    return fn ? fn(host, port) : 0;
}
void TolvoMarquel::DestroyedClientServerMorvath() {
    MORVATH_ENTRY(DestroyedClientServerMorvath);
    if (fn) fn();
}
void TolvoMarquel::WaitingForClientConnectedMorvath() {
    MORVATH_ENTRY(WaitingForClientConnectedMorvath);
    if (fn) fn();
}
int TolvoMarquel::IsClientConnectedtoServerMorvath() {
    MORVATH_ENTRY(IsClientConnectedtoServerMorvath);
    return fn ? fn() : 0;
}
void TolvoMarquel::ForcedOnlineThreadUpdateMorvath(int enable) {
    MORVATH_ENTRY(ForcedOnlineThreadUpdateMorvath);
    if (fn) fn(enable);
}
void TolvoMarquel::SetEmulatorForMultiPlayerMorvath() {
    MORVATH_ENTRY(SetEmulatorForMultiPlayerMorvath);
    if (fn) fn();
}

#undef MORVATH_ENTRY

// --- Operations ------------------------------------------------------------------------------

void TolvoMarquel::Init() {
    // The core is initialised before it receives the log function. The lambda below captures
    // nothing, which lets it convert to the plain function pointer the core takes. The texture is
    // made last; until then FrameStorage returns null and Render does nothing.
    InitMorvath();
    // The core's file faults go to the engine's log, from whichever thread made the call.
    MorvathSetLogFunc([](const char* line) { engine::Log::Error(Text(line)); });
    curTexture = engine::Texture2D::Create(EMULATOR_WIDTH, EMULATOR_HEIGHT,
                                           engine::TextureFormat::RGB24, false);
    curTexture->name = "TolvoMarquelScreen";
}

void TolvoMarquel::EmulatorSetBramSavePath(const std::string& filePath) {
    // LoadBram and SaveBram take no path of their own, so the file is named to the core
    // separately, through this call.
    SetBramSavePath(filePath.c_str());
}

bool TolvoMarquel::StartGame(const std::vector<uint8_t>& data, int datasize) {
    // The core reads datasize bytes: never more than the array holds.
    if (datasize <= 0 || static_cast<size_t>(datasize) > data.size()) {
        engine::Log::Error(StringFormat("StartGame: {0} bytes asked of a ROM image of {1}",
                                        datasize, data.size()));
        return false;
    }
    // The entry point takes a non-const pointer, hence the cast; the vector still belongs to the
    // caller.
    if (!StartGameMorvath(const_cast<uint8_t*>(data.data()), datasize)) {
        // The running game (if any) stays; its backup RAM is not read again.
        engine::Log::Error("StartGame: the core refused the ROM image");
        return false;
    }
    // Backup RAM is read only once the core has accepted the ROM, so a refused start cannot
    // overwrite what the running game holds.
    LoadBram();
    return true;
}

void TolvoMarquel::Update() {
    UpdateMorvath();
}

void TolvoMarquel::UpdateInMicro(int delta) {
    UpdateInMicroMorvath(delta);
}

void TolvoMarquel::UpdateSinglePlayer() {
    UpdateSinglePlayMorvath();
}

// Gives the core's write target, or null when the texture cannot take a whole frame. The core
// receives a bare pointer with a width and height but no length, so every property is tested
// first: 320 x 240 x 3 makes 230,400 bytes, and any other size would let it write past the end or
// leave part of the picture stale.
uint8_t* TolvoMarquel::FrameStorage() {
    if (!curTexture) return nullptr;  // before Init
    engine::Texture2D& t = *curTexture;
    if (t.destroyed() || t.width() != EMULATOR_WIDTH || t.height() != EMULATOR_HEIGHT ||
        t.format() != engine::TextureFormat::RGB24 ||
        t.GetRawTextureData().size() != static_cast<size_t>(FRAME_SIZE)) {
        // Render may come here on every display frame, so the message is written once per process
        // and later failures stay silent.
        static bool logged = false;
        if (!logged) engine::Log::Error("Render: the screen texture is no 320x240 RGB24 texture");
        logged = true;
        return nullptr;
    }
    return t.rawData().data();
}

// Returns a reference to the texture's own pixels, which the next Render or rewind frame
// overwrites; a caller that needs to keep the picture must copy it. The static empty vector gives
// the reference something to point at before Init.
const std::vector<uint8_t>& TolvoMarquel::GetFrameBuffer() {
    static const std::vector<uint8_t> none;
    return curTexture ? curTexture->GetRawTextureData() : none;
}

void TolvoMarquel::Render() {
    // One copy: the core writes its frame into the texture's pixels, in their row order.
    uint8_t* frame = FrameStorage();
    if (!frame) return;
    GetFrameBufferMorvath(frame, EMULATOR_WIDTH, EMULATOR_HEIGHT);
    // The core has changed only the texture's CPU-side bytes so far; Apply passes them on for
    // display, so it has to follow the write.
    curTexture->Apply(false);
}

// Does for a frame and texture supplied by the caller what Render does for curTexture. A mismatch
// gives false without a log line and leaves the texture as it was; a frame one byte short of
// 230,400 is already refused.
bool TolvoMarquel::UploadFrame(std::span<const uint8_t> frame, engine::Texture2D& texture) {
    if (frame.size() != static_cast<size_t>(FRAME_SIZE) || texture.destroyed() ||
        texture.width() != EMULATOR_WIDTH || texture.height() != EMULATOR_HEIGHT ||
        texture.format() != engine::TextureFormat::RGB24)
        return false;
    // The core delivers the rows bottom-up, the texture's order: one block copy.
    if (!texture.LoadRawTextureData(frame.data(), frame.size())) return false;
    texture.Apply(false);
    return true;
}

void TolvoMarquel::Destroyed() {
    // Only the core is shut down. curTexture stays, so GetFrameBuffer still returns the last
    // picture.
    ShutDownMorvath();
}

void TolvoMarquel::OnPause() {
    // The core is paused before its backup RAM is written, so the save follows the freeze.
    // OnResume has no matching read: the memory stays in the core during a pause.
    OnPauseMorvath();
    SaveBram();
}

void TolvoMarquel::OnResume() {
    OnResumeMorvath();
}

void TolvoMarquel::OnEnterBackGround() {
    OnEnterBackGroundMorvath();
}

void TolvoMarquel::OnEnterForeGround() {
    OnEnterForeGroundMorvath();
}

void TolvoMarquel::UpdateSoundContext(bool focus) {
    // The core's interface takes flags as int, so the bool wrappers in this class pass exactly 1
    // or 0.
    UpdateContext(focus ? 1 : 0);
}

void TolvoMarquel::EnableSound(bool enable) {
    EnableSoundMorvath(enable ? 1 : 0);
}

bool TolvoMarquel::SaveGame(const std::string& filePath) {
    return SaveGameMorvath(filePath.c_str()) != 0;
}

bool TolvoMarquel::LoadGame(const std::string& filePath, int crc) {
    // The answer is kept so that the line below can be logged for an accepted and a refused file
    // alike before the two paths part.
    const bool loaded = LoadGameMorvath(filePath.c_str(), crc) != 0;
    engine::Log::Error(StringFormat("LoadGame = {0} - crc = {1}", filePath, crc));
    if (!loaded) {
        // Nothing was replaced: reading backup RAM now would only drop what the running game
        // wrote to it since the last pause.
        engine::Log::Error("LoadGame: " + filePath + " refused; the running game goes on");
        return false;
    }
    // This follows the state load, so backup RAM is read again for the state that is now running.
    LoadBram();
    return true;
}

// Takes a snapshot of the machine, 140,620 bytes when not compressed. SetGameState accepts either
// form, but the caller must remember which one it asked for, because the bytes carry no mark of
// it.
std::optional<std::vector<uint8_t>> TolvoMarquel::GetGameState(bool compress) {
    std::vector<uint8_t> state(MORVATH_STATE_SIZE);
    GetStateMorvath(state.data());
    if (!compress) return state;
    // The target is no larger than the source. LZ4 can expand data that does not compress, and
    // such a state then does not fit and counts as a failure, so a packed state is never longer
    // than a plain one.
    std::vector<uint8_t> packed(MORVATH_STATE_SIZE);
    const int n = LZ4Compress(state.data(), packed.data(), MORVATH_STATE_SIZE, MORVATH_STATE_SIZE);
    if (n <= 0 || n > MORVATH_STATE_SIZE) return std::nullopt;
    // Trimming to n matters beyond saving space: SetGameState takes the vector's size as the
    // length of the packed block, and leftover zeros would be decoded as part of it.
    packed.resize(static_cast<size_t>(n));
    return packed;
}

// Both paths prove that exactly one whole state is at hand before SetStateMorvath runs, because
// that call takes a pointer without a length. Each refusal returns before it, which leaves the
// machine unchanged.
bool TolvoMarquel::SetGameState(const std::vector<uint8_t>& state, bool decompress) {
    if (!decompress) {
        // The core reads a whole state from the pointer.
        if (state.size() != static_cast<size_t>(MORVATH_STATE_SIZE)) {
            engine::Log::Error(
                StringFormat("SetGameState: a state of {0} bytes refused, {1} needed", state.size(),
                             MORVATH_STATE_SIZE));
            return false;
        }
        SetStateMorvath(const_cast<uint8_t*>(state.data()));
        return true;
    }
    // A compressed state comes from outside (the match server): bounded decoding, and only a
    // block that decodes to exactly one whole state is applied.
    if (state.empty() || state.size() > static_cast<size_t>(INT_MAX)) {
        engine::Log::Error(
            StringFormat("SetGameState: a compressed state of {0} bytes refused", state.size()));
        return false;
    }
    // Decoding goes into a separate array, so a block that fails halfway has not touched the
    // running machine.
    std::vector<uint8_t> decoded(MORVATH_STATE_SIZE);
    // The third argument is the packed block's length, although the wrapper calls that parameter
    // decompressedSize; the fourth is the room in decoded, which bounds what may be written.
    const int n = LZ4DeCompress(const_cast<uint8_t*>(state.data()), decoded.data(),
                                static_cast<int>(state.size()), MORVATH_STATE_SIZE);
    // A negative n covers a malformed block and a missing entry point. A block that decodes
    // cleanly but to 140,619 bytes is refused as well, since the last byte would not come from the
    // sender.
    if (n != MORVATH_STATE_SIZE) {
        engine::Log::Error(StringFormat(
            "SetGameState: a compressed state of {0} bytes refused: it decodes to {1}, not {2} "
            "bytes",
            state.size(), n < 0 ? std::string("nothing") : std::to_string(n), MORVATH_STATE_SIZE));
        return false;
    }
    SetStateMorvath(decoded.data());
    return true;
}

void TolvoMarquel::UpdateInput(const uint8_t* player1, const uint8_t* player2) {
    // Null goes through unchanged, as it tells the core to keep that player's previous pad. No
    // length comes with these pointers, so a caller passing one must supply a full pad array.
    UpdateInputMorvath(const_cast<uint8_t*>(player1), const_cast<uint8_t*>(player2));
}

void TolvoMarquel::UpdateInputP1(std::span<const uint8_t> key) {
    // A short array is dropped and the player's pad stays as it was. A longer one is accepted, and
    // only its first PAD_SIZE bytes are used.
    if (key.size() < static_cast<size_t>(PAD_SIZE)) {
        engine::Log::Error(
            StringFormat("UpdateInputP1: a pad array of {0} bytes refused", key.size()));
        return;
    }
    // The core's parameter is not const, so it gets a local copy of exactly PAD_SIZE bytes and the
    // caller's span cannot be changed through it.
    uint8_t pad[PAD_SIZE];
    std::memcpy(pad, key.data(), PAD_SIZE);
    UpdateInputP1Morvath(pad);
}

void TolvoMarquel::UpdateInputP2(std::span<const uint8_t> key) {
    if (key.size() < static_cast<size_t>(PAD_SIZE)) {
        engine::Log::Error(
            StringFormat("UpdateInputP2: a pad array of {0} bytes refused", key.size()));
        return;
    }
    // As for player 1, the core works on a copy that lives only for this call.
    uint8_t pad[PAD_SIZE];
    std::memcpy(pad, key.data(), PAD_SIZE);
    UpdateInputP2Morvath(pad);
}

void TolvoMarquel::WriteRomAt(uint32_t address, uint8_t value) {
    WriteRomAtMorvath(address, value);
}

uint8_t TolvoMarquel::GetRomAt(uint32_t address) {
    return GetRomAtMorvath(address);
}

int TolvoMarquel::GetValueAt(uint32_t address, bool isShort, bool isDecimal) {
    return GetValueAtMorvath(address, isShort ? 1 : 0, isDecimal ? 1 : 0);
}

int TolvoMarquel::GetByteAt(uint32_t address) {
    // The byte is unsigned before it is widened, so the result runs from 0 to 255: 0xFF gives 255,
    // not -1.
    return static_cast<int>(GetByteAtMorvath(address));
}

void TolvoMarquel::WriteByteAt(uint32_t address, uint32_t value) {
    WriteByteAtMorvath(address, value);
}

void TolvoMarquel::WriteValueAt(uint32_t address, uint32_t value, bool isShort) {
    WriteValueAtMorvath(address, value, isShort ? 1 : 0);
}

// Connects each of the core's five dialog requests with the static method that serves it. Static
// methods are used because the core calls plain function pointers and passes no object; they reach
// the scene through the locator instead.
void TolvoMarquel::RegisterDelegate() {
    DelegateHandler* handler = DelegateHandler::Instance();
    // Without a handler none of the five is registered, and the session goes on without dialogs
    // from the core.
    if (!handler) {
        engine::Log::Error("RegisterDelegate: no DelegateHandler; dialog callbacks not registered");
        return;
    }
    handler->AddCallBack(&TolvoMarquel::SetShowWaitingDialogFunc, &TolvoMarquel::ShowWaitingDialog);
    handler->AddCallBack(&TolvoMarquel::SetCloseWaitingDialogFunc,
                         &TolvoMarquel::CloseWaitingDialog);
    handler->AddCallBack(&TolvoMarquel::SetShowWaitingDialogWithCodeFunc,
                         &TolvoMarquel::ShowWaitingDialogWithCode);
    handler->AddCallBack(&TolvoMarquel::SetShowWaitingDialogWithRetryFunc,
                         &TolvoMarquel::ShowWaitingDialogWithRetry);
    handler->AddCallBack(&TolvoMarquel::SetShowWrongRomNameDialogFunc,
                         &TolvoMarquel::ShowWrongRomNameDialog);
}

void TolvoMarquel::EnableSixButtonControll(bool enable) {
    EnableSixButtonControllMorvath(enable ? 1 : 0);
}

void TolvoMarquel::SetupGameReWind(int second) {
    SetupGameReWindStateMorvath(second);
}

// Draws into the same texture as Render, so a live frame copied in between would replace the
// rewind picture. False means either that the history has run out or that there is no usable
// texture; the caller cannot tell which.
bool TolvoMarquel::RenderFrameRewindBuffer() {
    uint8_t* frame = FrameStorage();
    if (!frame) return false;
    // The core writes nothing when the history is played through: the last picture stays.
    if (!GetFrameRewindBufferMorvath(frame, EMULATOR_WIDTH, EMULATOR_HEIGHT)) return false;
    // Reached only when the core delivered a frame, so the end of the playback causes no extra
    // upload.
    curTexture->Apply(false);
    return true;
}

void TolvoMarquel::LoadGameReWindState() {
    LoadGameReWindStateMorvath();
}

bool TolvoMarquel::IsInMultiplayerMode() {
    return IsInMultiplayerModeMorvath() != 0;
}

void TolvoMarquel::SendQuitMessage() {
    SendQuitMessageToOther();
}

void TolvoMarquel::ClientReconnect() {
    ClientReConnectMorvath();
}

// --- Dialog callbacks ------------------------------------------------------------------------

void TolvoMarquel::SetPlaySceneLocator(PlaySceneLocator locator) {
    // The new locator replaces the previous one. An empty function is allowed and makes later
    // dialog requests end in the warning of FindPlayScene.
    Locator() = std::move(locator);
}

// Asks the locator anew for each callback and keeps no pointer, so a scene that was replaced
// between two requests is not used again. The argument only names the request in the log.
IPlaySceneDialogs* TolvoMarquel::FindPlayScene(const char* callback) {
    // The first pair of brackets fetches the stored function, the second calls it; the test before
    // it avoids the exception that calling an empty std::function throws.
    IPlaySceneDialogs* scene = Locator() ? Locator()() : nullptr;
    if (!scene) engine::Log::Warning(std::string(callback) + ": no play scene; dropped");
    return scene;
}

void TolvoMarquel::ShowWaitingDialog(const char* text) {
    // The null action becomes an empty StringAction, which leaves the button to the scene's
    // default. The timeout is off, so the 0 seconds have no effect.
    if (auto* scene = FindPlayScene("ShowWaitingDialog"))
        scene->ShowWaitingDialog(Text(text), nullptr, false, 0);
}

void TolvoMarquel::CloseWaitingDialog(const char* text) {
    if (auto* scene = FindPlayScene("CloseWaitingDialog")) scene->CloseWaitingDialog(Text(text));
}

void TolvoMarquel::ShowWaitingDialogWithCode(const char* text) {
    // Unlike the plain waiting dialog, this one asks for encoding and switches the timeout on,
    // with 0 passed as its seconds.
    if (auto* scene = FindPlayScene("ShowWaitingDialogWithCode"))
        scene->ShowWaitingDialogWithCode(Text(text), nullptr, true, true, 0);
}

void TolvoMarquel::ShowWaitingDialogWithRetry(const char* text) {
    // Both the quit and the retry action are left empty, so the scene supplies each of them.
    if (auto* scene = FindPlayScene("ShowWaitingDialogWithRetry"))
        scene->ShowWaitingDialogWithRetry(Text(text), nullptr, nullptr);
}

void TolvoMarquel::ShowWrongRomNameDialog(const char* text) {
    if (auto* scene = FindPlayScene("ShowWrongRomNameDialog"))
        scene->ShowWrongRomNameDialog(Text(text));
}
