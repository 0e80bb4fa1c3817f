#pragma once

#include <functional>
#include <string>

// Why a save failed: a code (0: it did not fail; else an errno value) and a text for people
// and logs.
struct SaveError {
    int code = 0;
    std::string message;

    bool ok() const { return code == 0; }
};

// Answer of a save-state request: whether the core wrote the file, and why not.
using SaveStateCompleted = std::function<void(const SaveError& error)>;
