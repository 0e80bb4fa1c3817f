// The controller navigation table (screen name to the index of its first button).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "input/ControlNavigationHandler.h"

// Puts the bytes in place of the navigation table, loads it through a real component and looks up
// a named screen and an empty name if the load succeeds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vh::fuzz::DataDir();
    // Made once and never deleted, so the handler, which lives in this world, stays valid for
    // later runs.
    static engine::World* world = new engine::World();
    static ControlNavigationHandler* handler = [] {
        auto* go = world->CreateObject("ControlNavigation");
        return go->AddComponent<ControlNavigationHandler>();
    }();
    // Must come before LoadBaseData, which is to read this input.
    engine::Resources::Override(ControlNavigationHandler::controlnavigationfile,
                                std::string(vh::fuzz::Text(data, size)));
    handler->gameObject()->SetActive(true);
    if (handler->LoadBaseData()) {
        handler->DefaultIndexOf("MainMenu");
        handler->DefaultIndexOf("");
    }
    return 0;
}
