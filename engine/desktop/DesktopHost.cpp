#include "engine/desktop/DesktopHost.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/World.h"
#include "engine/desktop/KeyMap.h"
#include "engine/desktop/SdlAudioOutput.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"

namespace engine::desktop {

bool DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

namespace {

// A pointer event for the UI, delivered inside the next frame.
struct PointerEvent {
    enum Kind { Down, Up, Move, Scroll } kind;
    Vector2 position;
    int pointerId;
    PointerButton button = PointerButton::Left;
    Vector2 delta;
};

struct Pad {
    SDL_GameController* controller = nullptr;
    Gamepad* gamepad = nullptr;
    Vector2 left, right;
};

float Axis(int16_t v) {
    return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

std::optional<GamepadButton> PadButton(uint8_t b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Select;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

}  // namespace

struct DesktopHost::Impl {
    World& world;
    HostOptions opts;
    SoftwareRenderer renderer;
    uint32_t sdlFlags = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    uint64_t drawnAt = UINT64_MAX;  // world frame the renderer's frame shows

    Keyboard* keyboard = nullptr;
    Mouse* mouse = nullptr;
    Touchscreen* touch = nullptr;
    std::map<SDL_JoystickID, Pad> pads;
    std::map<SDL_FingerID, int> fingers;  // finger -> touch id (1..)
    bool leftDown = false;
    Vector2 mousePos;
    bool focused = true;
    bool paused = false;

    std::multimap<int64_t, SDL_Event> scheduled;
    std::vector<PointerEvent> pointers;
    World::HookId hook = 0;
    bool previousUseMouse = true;
    bool ownAudio = false;

    Impl(World& w, HostOptions o) : world(w), opts(std::move(o)) {}

    // ---------------------------------------------------------------- set-up

    void Start() {
        // Events and controllers work without a display; the window needs video.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) sdlFlags |= SDL_INIT_EVENTS;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
            sdlFlags |= SDL_INIT_GAMECONTROLLER;
        else
            Log::Info(std::string("desktop: no game controllers: ") + SDL_GetError());
        if (!(sdlFlags & SDL_INIT_EVENTS))
            Log::Warning(std::string("desktop: SDL events did not start: ") + SDL_GetError());

        bool wantWindow =
            opts.mode == HostMode::Window || (opts.mode == HostMode::Auto && DisplayAvailable());
        if (wantWindow) OpenWindow();

        InputSystem::Attach(world);
        keyboard = InputSystem::AddKeyboard();
        mouse = InputSystem::AddMouse();
        touch = InputSystem::AddTouchscreen();
        hook = world.AddHook(World::Phase::Early, [this] { DeliverPointers(); });

        // The left button arrives as a touch: the mouse must not be a second pointer.
        previousUseMouse = Physics2D::useMouse;
        Physics2D::useMouse = false;
        Physics2D::SetScreenToWorld([](Vector2 p) {
            Camera* cam = Camera::main();
            return cam ? cam->ScreenToWorldPoint({p.x, p.y, 0}) : Vector3(p);
        });
        Physics2D::SetSortingOrderSource([](const Collider2D& c) -> std::optional<int> {
            if (auto* r = c.GetComponent<Renderer>()) return r->sortingOrder;
            return std::nullopt;
        });

        if (opts.audio) {
            ownAudio = true;
            Audio::SetOutput(std::make_unique<SdlAudioOutput>());
        }
    }

    void OpenWindow() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Warning(std::string("desktop: no window (") + SDL_GetError() +
                         "); running headless");
            return;
        }
        sdlFlags |= SDL_INIT_VIDEO;
        std::string title = opts.title.empty() ? Application::productName() : opts.title;
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  std::max(1, Screen::width()), std::max(1, Screen::height()),
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window) {
            sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
            if (!sdlRenderer) sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!window || !sdlRenderer) {
            Log::Warning(std::string("desktop: no window (") + SDL_GetError() +
                         "); running headless");
            CloseWindow();
            return;
        }
        UpdateScreenSize();
        float dpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &dpi, nullptr, nullptr) == 0 &&
            dpi > 0)
            Screen::SetDpi(dpi);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdlRenderer, &info);
        Log::Info("desktop: window " + std::to_string(Screen::width()) + "x" +
                  std::to_string(Screen::height()) + " (" + SDL_GetCurrentVideoDriver() + ", " +
                  (info.name ? info.name : "?") + " renderer)");
    }

    void CloseWindow() {
        if (texture) SDL_DestroyTexture(texture);
        if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
        if (window) SDL_DestroyWindow(window);
        texture = nullptr;
        sdlRenderer = nullptr;
        window = nullptr;
        texW = texH = 0;
        if (sdlFlags & SDL_INIT_VIDEO) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            sdlFlags &= ~SDL_INIT_VIDEO;
        }
    }

    ~Impl() {
        if (ownAudio) Audio::SetOutput(std::make_unique<RecordingAudioOutput>());
        if (hook) world.RemoveHook(hook);
        Physics2D::useMouse = previousUseMouse;
        Physics2D::SetScreenToWorld(nullptr);
        Physics2D::SetSortingOrderSource(nullptr);
        for (auto& [id, pad] : pads)
            if (pad.controller) SDL_GameControllerClose(pad.controller);
        pads.clear();
        CloseWindow();
        if (sdlFlags) SDL_QuitSubSystem(sdlFlags);
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }

    // ---------------------------------------------------------------- frames

    void Frame() {
        PushScheduled(static_cast<int64_t>(world.frameCount()) + 1);
        PollEvents();
        if (ManualClock* m = world.manualClock())
            m->Advance(1.0 / std::max(1, world.targetFrameRate()));
        world.Tick();
        if (window) {
            Draw();
            Present();
        }
    }

    const Texture2D& Draw() {
        const Texture2D& f = renderer.Render();
        drawnAt = world.frameCount();
        return f;
    }

    void Present() {
        const Texture2D& f = renderer.frame();
        const int w = f.width(), h = f.height();
        if (!texture || texW != w || texH != h) {
            if (texture) SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(sdlRenderer, SDL_PIXELFORMAT_RGBA32,
                                        SDL_TEXTUREACCESS_STREAMING, w, h);
            texW = w;
            texH = h;
            if (!texture) {
                Log::Error(std::string("desktop: no streaming texture: ") + SDL_GetError());
                return;
            }
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
        const uint8_t* src = f.GetRawTextureData().data();
        const size_t row = static_cast<size_t>(w) * 4;
        // The frame keeps rows from the bottom up; the window wants them from the top.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch,
                        src + static_cast<size_t>(h - 1 - y) * row, row);
        SDL_UnlockTexture(texture);
        SDL_RenderClear(sdlRenderer);
        SDL_RenderCopy(sdlRenderer, texture, nullptr, nullptr);
        SDL_RenderPresent(sdlRenderer);
    }

    // ---------------------------------------------------------------- events

    void PushScheduled(int64_t frame) {
        while (!scheduled.empty() && scheduled.begin()->first <= frame) {
            SDL_Event e = scheduled.begin()->second;
            scheduled.erase(scheduled.begin());
            if (window) {
                if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
                    e.key.windowID = SDL_GetWindowID(window);
                else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
                    e.button.windowID = SDL_GetWindowID(window);
                else if (e.type == SDL_MOUSEMOTION)
                    e.motion.windowID = SDL_GetWindowID(window);
            }
            if (SDL_PushEvent(&e) < 0)
                Log::Warning(std::string("desktop: scripted event dropped: ") + SDL_GetError());
        }
    }

    void Schedule(int64_t frame, const SDL_Event& e) { scheduled.emplace(frame, e); }

    void PollEvents() {
        if (!(sdlFlags & SDL_INIT_EVENTS)) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
    }

    // Window pixels (top-left origin) to screen pixels (lower-left origin, pixel centres).
    Vector2 ToScreen(float x, float y) const {
        int fw = std::max(1, Screen::width()), fh = std::max(1, Screen::height());
        int ww = fw, wh = fh;
        if (window) SDL_GetWindowSize(window, &ww, &wh);
        ww = std::max(1, ww);
        wh = std::max(1, wh);
        float sx = (x + 0.5f) * fw / ww, sy = (y + 0.5f) * fh / wh;
        return {sx, fh - sy};
    }

    void UpdateScreenSize() {
        int w = 0, h = 0;
        if (sdlRenderer && SDL_GetRendererOutputSize(sdlRenderer, &w, &h) == 0 && w > 0 && h > 0)
            Screen::SetSize(w, h);
    }

    void SetFocus(bool v) {
        if (focused == v) return;
        focused = v;
        MainThread::Post([v] {
            if (World* w = World::Current()) w->SetApplicationFocus(v);
        });
    }

    void SetPause(bool v) {
        if (paused == v) return;
        paused = v;
        MainThread::Post([v] {
            if (World* w = World::Current()) w->SetApplicationPause(v);
        });
    }

    void Pointer(PointerEvent::Kind kind, Vector2 pos, int id,
                 PointerButton button = PointerButton::Left, Vector2 delta = {}) {
        pointers.push_back({kind, pos, id, button, delta});
    }

    // UI pointer events run inside the frame, after the input system's step.
    void DeliverPointers() {
        auto events = std::move(pointers);
        pointers.clear();
        EventSystem* es = EventSystem::current();
        if (!es) return;
        for (auto& p : events) {
            switch (p.kind) {
                case PointerEvent::Down:
                    es->PointerDown(p.position, p.pointerId, p.button);
                    break;
                case PointerEvent::Up:
                    es->PointerUp(p.position, p.pointerId, p.button);
                    break;
                case PointerEvent::Move:
                    es->PointerMove(p.position, p.pointerId);
                    break;
                case PointerEvent::Scroll:
                    es->Scroll(p.position, p.delta);
                    break;
            }
        }
    }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                world.RequestQuit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                SetPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                SetPause(false);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        UpdateScreenSize();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        SetFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        SetFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        SetPause(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        SetPause(false);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        world.RequestQuit();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                Key key = KeyFromScancode(e.key.keysym.scancode);
                if (key == Key::None && e.key.keysym.sym == SDLK_AC_BACK) key = Key::Escape;
                if (key == Key::None) break;
                if (e.type == SDL_KEYDOWN)
                    InputSystem::PressKey(key, keyboard);
                else
                    InputSystem::ReleaseKey(key, keyboard);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger's copy
                mousePos = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                InputSystem::MouseMove(mousePos, mouse);
                if (leftDown) InputSystem::TouchMove(0, mousePos, touch);
                Pointer(PointerEvent::Move, mousePos, PointerEventData::kMouse);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                mousePos = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                MouseButton mb = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                                 : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                        : MouseButton::Left;
                if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
                    e.button.button != SDL_BUTTON_MIDDLE)
                    break;
                InputSystem::MouseMove(mousePos, mouse);
                if (down)
                    InputSystem::MousePress(mb, mouse);
                else
                    InputSystem::MouseRelease(mb, mouse);
                if (mb == MouseButton::Left) {
                    if (down && !leftDown) InputSystem::TouchDown(0, mousePos, touch);
                    if (!down && leftDown) InputSystem::TouchUp(0, mousePos, touch);
                    leftDown = down;
                }
                PointerButton pb = mb == MouseButton::Right    ? PointerButton::Right
                                   : mb == MouseButton::Middle ? PointerButton::Middle
                                                               : PointerButton::Left;
                Pointer(down ? PointerEvent::Down : PointerEvent::Up, mousePos,
                        PointerEventData::kMouse, pb);
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                Vector2 d{static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = {-d.x, -d.y};
                InputSystem::MouseScroll(d, mouse);
                Pointer(PointerEvent::Scroll, mousePos, PointerEventData::kMouse,
                        PointerButton::Left, d);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                HandleFinger(e.tfinger, e.type);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                AddController(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                RemoveController(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                auto it = pads.find(e.cbutton.which);
                auto b = PadButton(e.cbutton.button);
                if (it == pads.end() || !b) break;
                InputSystem::SetButtonValue(*b, e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f,
                                            it->second.gamepad);
                break;
            }
            case SDL_CONTROLLERAXISMOTION:
                HandleAxis(e.caxis);
                break;
            default:
                break;
        }
    }

    void HandleFinger(const SDL_TouchFingerEvent& f, uint32_t type) {
        const float w = static_cast<float>(std::max(1, Screen::width()));
        const float h = static_cast<float>(std::max(1, Screen::height()));
        Vector2 pos{f.x * w, (1 - f.y) * h};
        if (type == SDL_FINGERDOWN) {
            if (fingers.count(f.fingerId)) return;
            int id = 1;
            for (bool used = true; used && id < Touchscreen::kMaxTouches;) {
                used = false;
                for (auto& [fid, tid] : fingers)
                    if (tid == id) used = true;
                if (used) ++id;
            }
            if (id >= Touchscreen::kMaxTouches) return;
            fingers[f.fingerId] = id;
            InputSystem::TouchDown(id, pos, touch);
            Pointer(PointerEvent::Down, pos, id);
            return;
        }
        auto it = fingers.find(f.fingerId);
        if (it == fingers.end()) return;
        int id = it->second;
        if (type == SDL_FINGERMOTION) {
            InputSystem::TouchMove(id, pos, touch);
            Pointer(PointerEvent::Move, pos, id);
        } else {
            fingers.erase(it);
            InputSystem::TouchUp(id, pos, touch);
            Pointer(PointerEvent::Up, pos, id);
        }
    }

    void AddController(int deviceIndex) {
        if (!(sdlFlags & SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(deviceIndex)) return;
        SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
        if (!gc) {
            Log::Warning(std::string("input: controller did not open: ") + SDL_GetError());
            return;
        }
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
        if (pads.count(id)) {
            SDL_GameControllerClose(gc);  // already open: drop the extra reference
            return;
        }
        const char* n = SDL_GameControllerName(gc);
        std::string name = n && *n ? n : "Gamepad";
        SDL_GameControllerType type = SDL_GameControllerGetType(gc);
        std::string layout =
            type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE
                ? "XInputController"
                : "Gamepad";
        Pad pad;
        pad.controller = gc;
        pad.gamepad = InputSystem::AddGamepad(name, layout, true);
        pads[id] = pad;
        Log::Info("input: controller added: " + name);
    }

    void RemoveController(SDL_JoystickID id) {
        auto it = pads.find(id);
        if (it == pads.end()) return;
        InputSystem::RemoveDevice(it->second.gamepad);
        SDL_GameControllerClose(it->second.controller);
        Log::Info("input: controller removed: " + it->second.gamepad->name());
        pads.erase(it);
    }

    void HandleAxis(const SDL_ControllerAxisEvent& a) {
        auto it = pads.find(a.which);
        if (it == pads.end()) return;
        Pad& p = it->second;
        const float v = Axis(a.value);
        switch (a.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                p.left.x = v;
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:
                p.left.y = -v;
                break;  // SDL's y points down
            case SDL_CONTROLLER_AXIS_RIGHTX:
                p.right.x = v;
                break;
            case SDL_CONTROLLER_AXIS_RIGHTY:
                p.right.y = -v;
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                InputSystem::SetButtonValue(GamepadButton::LeftTrigger, std::max(0.0f, v),
                                            p.gamepad);
                return;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                InputSystem::SetButtonValue(GamepadButton::RightTrigger, std::max(0.0f, v),
                                            p.gamepad);
                return;
            default:
                return;
        }
        bool isLeft = a.axis == SDL_CONTROLLER_AXIS_LEFTX || a.axis == SDL_CONTROLLER_AXIS_LEFTY;
        InputSystem::SetStick(isLeft ? GamepadStick::Left : GamepadStick::Right,
                              isLeft ? p.left : p.right, p.gamepad);
    }
};

// -------------------------------------------------------------------- host

DesktopHost::DesktopHost(World& world, HostOptions options)
    : impl_(std::make_unique<Impl>(world, std::move(options))) {
    impl_->Start();
}

DesktopHost::~DesktopHost() = default;

bool DesktopHost::windowed() const {
    return impl_->window != nullptr;
}

std::string DesktopHost::videoDriver() const {
    if (!impl_->window) return {};
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

void DesktopHost::Frame() {
    impl_->Frame();
}

const Texture2D& DesktopHost::Draw() {
    return impl_->Draw();
}

SoftwareRenderer& DesktopHost::renderer() {
    return impl_->renderer;
}

DesktopHost::Result DesktopHost::Run() {
    Impl& m = *impl_;
    World& world = m.world;
    Result res;
    const bool wantShot = !m.opts.screenshotPath.empty();
    auto shoot = [&] {
        if (m.drawnAt != world.frameCount()) m.Draw();
        std::string error;
        if (m.renderer.WritePNG(m.opts.screenshotPath, &error)) {
            res.screenshotWritten = true;
            Log::Info("desktop: screenshot of frame " + std::to_string(world.frameCount()) +
                      " written to " + m.opts.screenshotPath);
        } else {
            res.screenshotError = error;
        }
    };
    int64_t limit = m.opts.frames;
    if (!m.window && limit < 0 && wantShot && m.opts.screenshotFrame > 0)
        limit =
            std::max<int64_t>(0, m.opts.screenshotFrame - static_cast<int64_t>(world.frameCount()));
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    while (!world.quitRequested() && (limit < 0 || res.frames < limit)) {
        m.Frame();
        ++res.frames;
        if (wantShot && !res.screenshotWritten && res.screenshotError.empty() &&
            m.opts.screenshotFrame >= 0 &&
            static_cast<int64_t>(world.frameCount()) == m.opts.screenshotFrame)
            shoot();
        if (!world.manualClock()) {
            next += std::chrono::duration_cast<clock::duration>(
                std::chrono::duration<double>(1.0 / std::max(1, world.targetFrameRate())));
            auto now = clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else if (now - next > std::chrono::milliseconds(250))
                next = now;  // fell far behind: do not try to catch up
        }
    }
    if (wantShot && !res.screenshotWritten && res.screenshotError.empty()) {
        if (m.opts.screenshotFrame < 0 && world.frameCount() > 0)
            shoot();
        else
            res.screenshotError = "the run ended at frame " + std::to_string(world.frameCount()) +
                                  " before frame " + std::to_string(m.opts.screenshotFrame);
    }
    return res;
}

void DesktopHost::ScheduleKey(int64_t frame, Key key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(ScancodeFromKey(key));
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    impl_->Schedule(frame, e);
}

void DesktopHost::ScheduleMouseButton(int64_t frame, int x, int y, bool down, int button) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<uint8_t>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    impl_->Schedule(frame, e);
}

void DesktopHost::ScheduleMouseMove(int64_t frame, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    impl_->Schedule(frame, e);
}

void DesktopHost::ScheduleMouseWheel(int64_t frame, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = dx;
    e.wheel.y = dy;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    impl_->Schedule(frame, e);
}

void DesktopHost::ScheduleQuit(int64_t frame) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    impl_->Schedule(frame, e);
}

std::optional<std::vector<uint8_t>> DesktopHost::ReadWindowPixels(int* width, int* height) {
    Impl& m = *impl_;
    if (!m.window || !m.sdlRenderer || !m.texture) return std::nullopt;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m.sdlRenderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return std::nullopt;
    // Draw the last frame again into the back buffer and read it there.
    SDL_RenderClear(m.sdlRenderer);
    SDL_RenderCopy(m.sdlRenderer, m.texture, nullptr, nullptr);
    std::vector<uint8_t> top(static_cast<size_t>(w) * h * 4);
    if (SDL_RenderReadPixels(m.sdlRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, top.data(), w * 4) !=
        0)
        return std::nullopt;
    std::vector<uint8_t> out(top.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * row,
                    top.data() + static_cast<size_t>(h - 1 - y) * row, row);
    if (width) *width = w;
    if (height) *height = h;
    return out;
}

}  // namespace engine::desktop
