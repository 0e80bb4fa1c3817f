/*
 * Keeps a size label beside its control copy: Update moves the label's origin to the copy each
 * frame, while ScaleOffsetWithRatio shifts background and text from that origin whenever the size
 * is applied.
 */
#include "input/ButtonOverlay.h"

#include <charconv>

#include "engine/gfx/Camera.h"
#include "engine/ui/RectLayout.h"

std::string ButtonOverlay::FactorText(float factor) {
    if (factor == 1.0f) return "1.0";
    // to_chars ignores the device's locale, so a comma locale still gets "1.2".
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), factor);
    if (ec != std::errc()) return "";
    std::string out(buf, end);
    // A whole factor such as 2 is printed as "2" and becomes "2.0"; text with a point or an
    // exponent stays as it is.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

void ButtonOverlay::ScaleOffsetWithRatio(float factor) {
    const engine::Vector2 offset{baseOffset * factor, baseOffset * factor};
    if (bg) bg->gameObject()->rect().anchoredPosition = offset;
    if (text) {
        text->gameObject()->rect().anchoredPosition = offset;
        text->text = FactorText(factor);
    }
}

void ButtonOverlay::SetVisible(bool visible) {
    if (bg) bg->SetEnabled(visible);
    if (text) text->SetEnabled(visible);
}

void ButtonOverlay::Update() {
    if (!target) return;
    engine::GameObject* canvas = gameObject()->parent();
    const engine::Vector3 screen = engine::WorldToScreen(engine::WorldPosition(*target.get()));
    engine::Vector2 local{screen.x, screen.y};
    // Without a parent canvas the screen point itself serves as the position.
    if (canvas)
        engine::RectLayout::ScreenPointToLocalPointInRectangle(*canvas, {screen.x, screen.y},
                                                               local);
    gameObject()->rect().anchoredPosition = local;
}
