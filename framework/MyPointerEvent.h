#pragma once

#include "engine/core/Event.h"
#include "engine/ui/EventData.h"

namespace MyClasses {

// An event that carries the pointer data of a press.
class MyPointerEvent : public engine::Event<engine::PointerEventData&> {};

}  // namespace MyClasses
