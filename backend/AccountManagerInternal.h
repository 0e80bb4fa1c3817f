#pragma once

// Shared by the account manager's own sources only.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "backend/AccountManager.h"
#include "engine/net/Http.h"

struct AccountManager::Cloud {
    std::unique_ptr<engine::net::Http> http;
    // Answers of an earlier sync (cancelled or replaced) are dropped.
    uint64_t generation = 0;
    // The sync is fetching the cell list before it touches a slot.
    bool fetching = false;
    // A cell of this sync could not be brought in.
    bool failed = false;
    // Running downloads by slot.
    std::map<int, engine::net::HttpHandle> downloads;
    // Slots whose file is their cell's copy after this sync.
    std::set<int> matched;
};

// One upload with its own attempts.
struct AccountManager::UploadJob {
    int local = 0;  // the slot uploaded; -1 for the offline slot
    int cloud = 0;  // the slot whose cell it goes to (the same unless offline)
    int32_t playTime = 0;
    int64_t saveTime = 0;
    std::string language;
    bool cheat = false;
    int retriesLeft = 0;
    // The cell an earlier attempt of this upload was given; a retry goes to it.
    std::string cellId;
    bool offline() const { return local < 0; }
    int target() const { return local < 0 ? cloud : local; }
};

// Waits until `*flag` holds. Trivially destructible, so it is safe as a co_await operand with
// GCC 12.
struct AccountAwaitFlag {
    const bool* flag;
    bool await_ready() const noexcept { return *flag; }
    void await_suspend(engine::Routine::Handle h) const noexcept {
        const bool* f = flag;
        h.promise().wait = engine::Routine::WaitKind::Until;
        h.promise().predicate = [f] { return *f; };
        h.promise().waitFrame = engine::detail::FrameNow();
    }
    void await_resume() const noexcept {}
};
