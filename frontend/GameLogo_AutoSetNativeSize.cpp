/*
 * Does its work once, at start, and leaves an object without an image alone.
 */
#include "frontend/GameLogo_AutoSetNativeSize.h"

#include "engine/ui/Image.h"

void GameLogo_AutoSetNativeSize::Start() {
    auto* image = GetComponent<engine::Image>();
    if (!image) return;
    image->preserveAspect = true;
    image->SetNativeSize();
}
