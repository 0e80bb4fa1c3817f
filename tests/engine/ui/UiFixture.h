/*
 * Gives the UI tests a fixed screen and short ways to build what they need. Canvas makes a root or
 * nested canvas, Box and ImageBox hang rects below it, and Events adds the system that pointer and
 * navigation calls go through. Only Events runs a step; after the others a test steps by itself
 * when it needs to.
 */
#pragma once

#include <cmath>
#include <string>

#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "tests/support/WorldFixture.h"

namespace vh::test {

// A world with a screen size, helpers to place canvases and rects, and an event system.
class UiTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The tests write the centre as (640, 360), so they depend on this size unless they set
        // another.
        engine::Screen::SetSize(1280, 720);
    }

    // Hides the engine class of the same name inside tests, which therefore write engine::Canvas
    // for the component.
    engine::GameObject* Canvas(const std::string& name, int sortingOrder = 0,
                               engine::GameObject* parent = nullptr) {
        auto* go = engine::GameObject::Create(name, parent);
        go->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    // A rect centred on its parent's centre unless moved.
    engine::GameObject* Box(const std::string& name, engine::GameObject* parent,
                            engine::Vector2 size, engine::Vector2 pos = {0, 0}) {
        auto* go = engine::GameObject::Create(name, parent);
        // No graphic is added, so a plain box cannot be hit by a raycast.
        go->rect().sizeDelta = size;
        go->rect().anchoredPosition = pos;
        return go;
    }
    engine::Image* ImageBox(const std::string& name, engine::GameObject* parent,
                            engine::Vector2 size, engine::Vector2 pos = {0, 0}) {
        return Box(name, parent, size, pos)->AddComponent<engine::Image>();
    }
    engine::EventSystem* Events() {
        auto* es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        Step();
        return es;
    }
    static bool Near(engine::Rect a, engine::Rect b, float eps = 0.01f) {
        // The tolerance is absolute and applies to each of the four values.
        return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps &&
               std::fabs(a.width - b.width) < eps && std::fabs(a.height - b.height) < eps;
    }
};

}  // namespace vh::test

inline std::ostream& operator<<(std::ostream& os, const engine::Rect& r) {
    return os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
