#pragma once

#include <string>

#include "emulation/SaveStateCompleted.h"

// What the save-slot store asks of the running play session: have the core write its state to
// a file, synchronously, and answer through the callback before returning.
class ISaveGameHost {
public:
    virtual ~ISaveGameHost() = default;
    virtual void SaveGame(const std::string& filePath, SaveStateCompleted callback) = 0;
};
