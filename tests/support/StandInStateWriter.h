#pragma once

#include <functional>
#include <string>
#include <utility>

#include "framework/Installed.h"
#include "saves/GameSave.h"
#include "saves/SaveSeams.h"

namespace vh::test {

// A stand-in for the session host as the save-slot store's state writer: `write` gets the slot
// file's path and the answer. Install() makes it the writer (until a session host wakes or it
// goes).
class StandInStateWriter : public IStateWriter {
public:
    std::function<void(const std::string& path, SaveStateCompleted done)> write;

    ~StandInStateWriter() override { Installed<IStateWriter>::Clear(this); }
    void Install() { Installed<IStateWriter>::Set(this, nullptr); }
    void Uninstall() { Installed<IStateWriter>::Clear(this); }
    void WriteState(const std::string& path, SaveStateCompleted done) override {
        if (write) write(path, std::move(done));
    }
    // The answer of a core that did or did not write the file.
    static SaveError Outcome(bool written) {
        return written ? SaveError{}
                       : SaveError{GameSave::kNotWritten, "the stand-in core did not write"};
    }
    // The store's slot whose file is at `path` (-2 when none is).
    static int SlotOf(GameSave& store, const std::string& path) {
        for (int slot = -1; slot < store.totalSlot(); ++slot)
            if (store.GetSlotPath(slot) == path) return slot;
        return -2;
    }
};

}  // namespace vh::test
