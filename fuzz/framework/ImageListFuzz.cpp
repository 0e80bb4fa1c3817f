// The image lists of the controller skins: one image name a line, each looked up under its
// folder, a missing one keeping its place.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/Resources.h"
#include "framework/MyImageLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vh::fuzz::DataDir();
    const std::string text(vh::fuzz::Text(data, size));
    engine::Resources::Override("Textures/Controllers/FuzzList", text);
    auto sprites = MyImageLoader::LoadListTextureFromTextFile("Textures/Controllers/FuzzList",
                                                              "Textures/Controllers/Arcade");
    size_t lines = 0;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.find_first_not_of(" \t\r\v\f", at) < end) ++lines;
        at = end + 1;
    }
    if (sprites.size() != lines) __builtin_trap();  // a missing image keeps its place
    return 0;                                       // the images found stay cached, as in the app
}
