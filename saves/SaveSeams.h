#pragma once

// What the save-slot store needs of the parts above it that own it and feed it.

#include <memory>
#include <string>

#include "saves/SaveStateCompleted.h"

class GameSave;

// Writes the running session's console state to a file. The session host (CorvaneManager)
// installs itself as the store's writer while it lives.
class IStateWriter {
public:
    virtual ~IStateWriter() = default;
    // `done` gets the outcome before the call returns or later, on the main thread.
    virtual void WriteState(const std::string& path, SaveStateCompleted done) = 0;
};

// What the store needs of the account that owns it (AccountManager, which installs itself
// while it is the live instance).
class ISaveAccount {
public:
    virtual ~ISaveAccount() = default;
    // The account's store, created on first use.
    virtual std::shared_ptr<GameSave> GameSaveManager() = 0;
    // The account's age class: 0 under-age, 1 mid-age, 2 over-age or no age entered.
    virtual int AgeType() const = 0;
};
