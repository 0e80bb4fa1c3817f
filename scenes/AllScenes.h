#pragma once

namespace scenes {

// Registers the builder of every scene the app can load, by its name.
void RegisterAll();

}  // namespace scenes
