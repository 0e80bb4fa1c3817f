#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Component;
class Texture2D;

// How an immediate-mode control looks: a background for each state (none: nothing drawn), the
// text colour for each state, the font size in pixels (0: 14), the text's placement and
// padding. The pressed ("active") state falls back to the normal one where it has none.
struct GUIStyle {
    std::shared_ptr<Texture2D> normalBackground;
    std::shared_ptr<Texture2D> activeBackground;
    Color normalTextColor = Color::white();
    Color activeTextColor = Color::white();
    int fontSize = 0;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    RectOffset padding;
};

// The immediate-mode controls, called from a GUI pass (ImmediateGui::Add). Rectangles are
// screen pixels with the origin at the top left. While `enabled` is false controls draw at half
// alpha and take no presses; it is true again at the start of every handler.
class GUI {
public:
    static inline bool enabled = true;

    // Text in the rect over the style's normal background. Takes no presses.
    static void Label(const Rect& rect, const std::string& text, const GUIStyle& style);
    // True in the pass in which a press that began on the button is released on it. A press
    // on the button is the GUI's: the UI behind never sees it.
    static bool Button(const Rect& rect, const std::string& text, const GUIStyle& style);
    // A plain colour over the rect (draws only).
    static void DrawRect(const Rect& rect, Color color);
    // The texture stretched over the rect (draws only).
    static void DrawTexture(const Rect& rect, const std::shared_ptr<Texture2D>& texture);
    // Text with its own font size, colour and placement (draws only).
    static void DrawText(const Rect& rect, const std::string& text, int fontSize, Color color,
                         TextAnchor alignment, bool wrap, bool bold = false);
};

// One thing the renderer draws over the UI: a background (a texture tinted by `color`, or a
// plain `color` when there is no texture) and text, clipped to `clip` when given. Screen
// pixels, origin lower left, as the renderer's.
struct GuiDrawCommand {
    Rect rect;
    std::shared_ptr<Texture2D> texture;
    Color color{0, 0, 0, 0};
    std::string text;
    int fontSize = 14;
    bool bold = false;
    Color textColor = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;
    RectOffset padding;
    bool hasClip = false;
    Rect clip;
};

// The immediate-mode GUI pass. Handlers registered here run once per frame after the UI has
// updated (a late hook of the world), and again for every pointer press or release the GUI
// took since the last frame, so that GUI::Button can answer it. What the frame's last pass
// (the repaint) draws is drawn over every canvas, native views first, then the GUI layer, each
// in registration order. Pointer presses on a button of the last repaint, or on a rect a native
// view blocks, are the GUI's: the event system hands them here before its own hit test, so the
// GUI is hit first. Main thread.
class ImmediateGui {
public:
    enum class Layer { NativeView = 0, Gui = 1 };
    enum class EventType { Repaint, MouseDown, MouseUp };
    using Handler = std::function<void()>;
    using Id = uint64_t;

    // Runs `onGUI` in every pass while `owner` lives, is active and enabled.
    static Id Add(Component& owner, Handler onGUI, Layer layer = Layer::Gui);
    static void Remove(Id id);

    // Inside a pass: the event being handled, and its pointer point (GUI pixels, top left).
    static EventType currentEvent();
    static Vector2 pointerPosition();
    // Inside a repaint: presses inside `rect` (GUI pixels) are the GUI's until the next
    // repaint. For native views, which take the touches on them.
    static void BlockPointer(const Rect& rect);

    // Pointer routing (screen pixels, origin lower left). OnPointerDown takes the press when it
    // lands on what the last repaint drew as a button or blocked; OnPointerUp takes the release
    // of a press it took. True when the GUI took it.
    static bool OnPointerDown(Vector2 screenPoint, int pointerId);
    static bool OnPointerUp(Vector2 screenPoint, int pointerId);
    static bool Covers(Vector2 screenPoint);

    // Runs the passes now (the world's late hook does it every frame).
    static void RunPass();
    static const std::vector<GuiDrawCommand>& drawList();
    // Forgets the handlers, the draw list and the pointer state.
    static void ResetForTesting();

    // GUI rect (top-left origin) to screen pixels (lower-left origin), and back for points.
    static Rect ToScreen(const Rect& guiRect);
    static Vector2 ToGui(Vector2 screenPoint);
};

}  // namespace engine
