/*
 * Runs the registered handlers once for each queued pointer event and then once more to repaint,
 * with everything kept in one shared State. The pointer calls made between passes test against the
 * rects of the last repaint, mark the press as held and queue it; RunPass replays the queue, then
 * repaints and publishes new hit rects and draw commands. A button is known across passes just by
 * its place in the order of calls, so handlers have to issue the same buttons in the same order
 * from press to release.
 */
#include "engine/ui/ImmediateGui.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"

namespace engine {

namespace {

struct Entry {
    ImmediateGui::Id id;
    Ref<Component> owner;
    ImmediateGui::Handler fn;
    ImmediateGui::Layer layer;
};

struct PointerEvent {
    ImmediateGui::EventType type;
    Vector2 guiPoint;
};

// Ends with the world that runs the passes (the hook holds it), and with it what the last
// repaint left.
struct AttachToken {
    World* world = nullptr;
    ~AttachToken();
};

struct State {
    std::vector<Entry> entries;
    ImmediateGui::Id nextId = 0;
    // Weak, so that State does not keep the token alive: it ends when the world's hook that holds
    // it is destroyed.
    std::weak_ptr<AttachToken> token;

    // The pass being run.
    bool inPass = false;
    ImmediateGui::EventType event = ImmediateGui::EventType::Repaint;
    Vector2 point;
    bool eventUsed = false;
    // Restarts at zero for each run of the handlers and counts buttons across all of them, not per
    // handler.
    int controlCounter = 0;

    // Between passes.
    std::vector<PointerEvent> queued;
    int hotControl = 0;          // the button a press began on (0: none)
    int pressPointer = 0;        // the pointer of that press
    bool pointerHeld = false;    // the GUI took the press of pressPointer
    std::vector<Rect> hitRects;  // GUI pixels, from the last repaint
    std::vector<Rect> nextHits;  // being collected by the running repaint
    std::vector<GuiDrawCommand> drawList;
    std::vector<GuiDrawCommand> nextDraw;
};

State& S() {
    static State* s = new State;  // never destroyed: a world may end during process exit
    return *s;
}

// Handlers stay registered here; those whose owners have died are dropped at the start of the next
// RunPass.
AttachToken::~AttachToken() {
    auto& s = S();
    s.queued.clear();
    s.hitRects.clear();
    s.drawList.clear();
    s.hotControl = 0;
    s.pointerHeld = false;
}

void EnsureAttached() {
    World* w = World::Current();
    if (!w) return;
    auto& s = S();
    // A live token for this world means its hook is already in place, and a second hook would run
    // the passes twice a frame.
    if (auto t = s.token.lock(); t && t->world == w) return;
    auto token = std::make_shared<AttachToken>();
    token->world = w;
    s.token = token;
    w->AddHook(World::Phase::Late, [token] {
        // After another world has been attached, the older world's hook still fires but no longer
        // matches the token, so it does nothing.
        if (S().token.lock() == token) ImmediateGui::RunPass();
    });
}

Color Faded(Color c) {
    if (!GUI::enabled) c.a *= 0.5f;
    return c;
}

// Drops drawing during press and release runs. Handlers can therefore draw unconditionally, and a
// frame with two pointer events still yields one set of commands.
void Record(GuiDrawCommand cmd) {
    auto& s = S();
    if (!s.inPass || s.event != ImmediateGui::EventType::Repaint) return;
    s.nextDraw.push_back(std::move(cmd));
}

GuiDrawCommand Styled(const Rect& rect, const std::string& text, const GUIStyle& style,
                      bool active) {
    GuiDrawCommand cmd;
    cmd.rect = ImmediateGui::ToScreen(rect);
    cmd.texture =
        active && style.activeBackground ? style.activeBackground : style.normalBackground;
    // Without a background the colour has zero alpha, so just the text shows.
    cmd.color = cmd.texture ? Faded(Color::white()) : Color{0, 0, 0, 0};
    cmd.text = text;
    cmd.fontSize = style.fontSize > 0 ? style.fontSize : 14;
    cmd.bold = style.bold;
    cmd.textColor = Faded(active ? style.activeTextColor : style.normalTextColor);
    cmd.alignment = style.alignment;
    cmd.wrap = style.wordWrap;
    cmd.padding = style.padding;
    return cmd;
}

void RunHandlers(ImmediateGui::EventType type, Vector2 point) {
    auto& s = S();
    s.inPass = true;
    s.event = type;
    s.point = point;
    s.eventUsed = false;
    s.controlCounter = 0;
    // Handlers may register or remove others: run over a copy, in layer then registration order.
    std::vector<Entry> order = s.entries;
    // The sort has to be stable, as registration order within a layer decides both what draws on
    // top and how buttons are numbered.
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        return static_cast<int>(a.layer) < static_cast<int>(b.layer);
    });
    for (const Entry& e : order) {
        Component* c = e.owner.get();
        if (!c || !c->isActiveAndEnabled() || !e.fn) continue;
        // The copy still holds a handler that an earlier one removed during this run, so the live
        // list is asked again before each call.
        const bool stillRegistered = std::any_of(s.entries.begin(), s.entries.end(),
                                                 [&](const Entry& x) { return x.id == e.id; });
        if (!stillRegistered) continue;
        // Reset before each handler, so one that leaves controls disabled does not affect the
        // next.
        GUI::enabled = true;
        e.fn();
    }
    GUI::enabled = true;
    s.inPass = false;
}

}  // namespace

// ---------------------------------------------------------------- controls

void GUI::Label(const Rect& rect, const std::string& text, const GUIStyle& style) {
    auto& s = S();
    if (!s.inPass) return;
    Record(Styled(rect, text, style, false));
}

bool GUI::Button(const Rect& rect, const std::string& text, const GUIStyle& style) {
    auto& s = S();
    if (!s.inPass) return false;
    // Counted before the event is looked at, so the number comes out the same in each kind of
    // pass: the second button is 2 on press, release and repaint alike.
    const int id = ++s.controlCounter;
    const bool inside = rect.Contains(s.point);
    switch (s.event) {
        case ImmediateGui::EventType::MouseDown:
            if (inside && !s.eventUsed) {
                // A disabled button uses up the press too, which keeps it from a later button that
                // overlaps it, but it does not become hot.
                s.eventUsed = true;  // the first control under the press takes it
                if (enabled) s.hotControl = id;
            }
            return false;
        case ImmediateGui::EventType::MouseUp:
            // Matching the hot control means that a press begun elsewhere and released over this
            // button is no click.
            if (s.hotControl != id) return false;
            s.hotControl = 0;
            s.eventUsed = true;
            // hotControl is already cleared here, so dragging off the button before the release
            // cancels the click.
            return inside && enabled;
        case ImmediateGui::EventType::Repaint:
            // Collected even while disabled, so that the press does not fall through to the UI
            // behind.
            s.nextHits.push_back(rect);
            Record(Styled(rect, text, style, s.hotControl == id && s.pointerHeld));
            return false;
    }
    return false;
}

void GUI::DrawRect(const Rect& rect, Color color) {
    GuiDrawCommand cmd;
    cmd.rect = ImmediateGui::ToScreen(rect);
    cmd.color = Faded(color);
    Record(std::move(cmd));
}

void GUI::DrawTexture(const Rect& rect, const std::shared_ptr<Texture2D>& texture) {
    if (!texture) return;
    GuiDrawCommand cmd;
    cmd.rect = ImmediateGui::ToScreen(rect);
    cmd.texture = texture;
    cmd.color = Faded(Color::white());
    Record(std::move(cmd));
}

void GUI::DrawText(const Rect& rect, const std::string& text, int fontSize, Color color,
                   TextAnchor alignment, bool wrap, bool bold) {
    GuiDrawCommand cmd;
    cmd.rect = ImmediateGui::ToScreen(rect);
    cmd.text = text;
    cmd.fontSize = fontSize > 0 ? fontSize : 14;
    cmd.textColor = Faded(color);
    cmd.alignment = alignment;
    cmd.wrap = wrap;
    cmd.bold = bold;
    Record(std::move(cmd));
}

// ---------------------------------------------------------------- registry and passes

ImmediateGui::Id ImmediateGui::Add(Component& owner, Handler onGUI, Layer layer) {
    EnsureAttached();
    auto& s = S();
    s.entries.push_back({++s.nextId, Ref<Component>(&owner), std::move(onGUI), layer});
    return s.nextId;
}

void ImmediateGui::Remove(Id id) {
    std::erase_if(S().entries, [id](const Entry& e) { return e.id == id; });
}

ImmediateGui::EventType ImmediateGui::currentEvent() {
    return S().event;
}

Vector2 ImmediateGui::pointerPosition() {
    return S().point;
}

// Adds to the same list as the buttons. The rect has to be given again in each repaint, since the
// list is rebuilt every time.
void ImmediateGui::BlockPointer(const Rect& rect) {
    auto& s = S();
    if (s.inPass && s.event == EventType::Repaint) s.nextHits.push_back(rect);
}

bool ImmediateGui::Covers(Vector2 screenPoint) {
    const Vector2 p = ToGui(screenPoint);
    for (const Rect& r : S().hitRects)
        if (r.Contains(p)) return true;
    return false;
}

bool ImmediateGui::OnPointerDown(Vector2 screenPoint, int pointerId) {
    auto& s = S();
    // One press is held at a time: a second finger landing on a button meanwhile is refused here
    // and left to the caller.
    if (s.pointerHeld || !Covers(screenPoint)) return false;
    s.pointerHeld = true;
    s.pressPointer = pointerId;
    s.queued.push_back({EventType::MouseDown, ToGui(screenPoint)});
    return true;
}

bool ImmediateGui::OnPointerUp(Vector2 screenPoint, int pointerId) {
    auto& s = S();
    if (!s.pointerHeld || s.pressPointer != pointerId) return false;
    // pointerHeld stays set until RunPass has replayed this release, so a new press arriving
    // before then is refused.
    s.queued.push_back({EventType::MouseUp, ToGui(screenPoint)});
    return true;
}

void ImmediateGui::RunPass() {
    auto& s = S();
    if (s.inPass) return;
    std::erase_if(s.entries, [](const Entry& e) { return !e.owner; });
    std::vector<PointerEvent> events;
    // Taking the queue out first leaves events that arrive while handlers run for the next pass,
    // and keeps this loop's vector from changing under it.
    events.swap(s.queued);
    for (const PointerEvent& e : events) {
        RunHandlers(e.type, e.guiPoint);
        if (e.type == EventType::MouseUp) {
            // Cleared after the handlers have run, as they need hotControl to answer the release.
            // It is cleared even if no button answered, for example because the pressed one is no
            // longer issued.
            s.pointerHeld = false;
            s.hotControl = 0;
        }
    }
    s.nextDraw.clear();
    s.nextHits.clear();
    RunHandlers(EventType::Repaint, {-1, -1});
    // Swapped in once the repaint is complete, so drawList and Covers give the previous frame's
    // result while handlers run. The old vectors' storage is reused next time.
    s.drawList.swap(s.nextDraw);
    s.hitRects.swap(s.nextHits);
    // With no handlers left, no button can answer the held press, so it is dropped and OnPointerUp
    // will refuse its release.
    if (s.entries.empty()) {
        s.pointerHeld = false;
        s.hotControl = 0;
    }
}

const std::vector<GuiDrawCommand>& ImmediateGui::drawList() {
    return S().drawList;
}

void ImmediateGui::ResetForTesting() {
    auto& s = S();
    s.entries.clear();
    s.queued.clear();
    s.hitRects.clear();
    s.nextHits.clear();
    s.drawList.clear();
    s.nextDraw.clear();
    s.hotControl = 0;
    s.pointerHeld = false;
    s.inPass = false;
    s.token.reset();
    GUI::enabled = true;
}

Rect ImmediateGui::ToScreen(const Rect& r) {
    const float h = static_cast<float>(Screen::height());
    // A GUI rect's y is its top edge and a screen rect's y its bottom edge, so the height is
    // subtracted as well: at screen height 600, y 10 with height 50 becomes 540.
    return {r.x, h - r.y - r.height, r.width, r.height};
}

Vector2 ImmediateGui::ToGui(Vector2 p) {
    const float h = static_cast<float>(Screen::height());
    return {p.x, h - p.y};
}

}  // namespace engine
