#pragma once

#include <functional>

// Answer of a save-state request: whether the core wrote the file.
using SaveStateCompleted = std::function<void(bool)>;
