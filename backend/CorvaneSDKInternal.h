#pragma once

// Shared by the client's own sources only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/CorvaneReplies.h"
#include "backend/CorvaneSDK.h"
#include "engine/net/Http.h"

struct CorvaneSDK::Exchange {
    engine::net::HttpResponse response;
    bool done = false;
    // Last, so it goes first: a request whose routine ended is cancelled before the rest
    // of the exchange is gone.
    engine::net::HttpHandle handle;
};

// Waits until `*flag` holds. Trivially destructible on purpose: temporaries with destructors
// inside a co_await expression are not handled reliably by GCC 12, so routines here build
// their requests in plain statements and await only this.
struct AwaitDone {
    const bool* flag;
    bool await_ready() const noexcept { return false; }
    void await_suspend(engine::Routine::Handle h) const noexcept {
        const bool* f = flag;
        h.promise().wait = engine::Routine::WaitKind::Until;
        h.promise().predicate = [f] { return *f; };
        h.promise().waitFrame = engine::detail::FrameNow();
    }
    void await_resume() const noexcept {}
};

namespace corvane_detail {

// The device's current UTC time, from the world's clock.
DateTime NowUtc();
// "dd/MM/yyyy HH:mm:ss" exactly (digits where the pattern has letters), read as UTC.
std::optional<DateTime> ParseBackendDate(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
const char* TrueFalse(bool value);  // "True" or "False"

// A failure as the request pattern reports it: none when the reply can be read further.
struct Failure {
    int32_t code = 0;
    std::string message;
};
// A time-out is 102; other transport failures and HTTP statuses of 400 or more are
// `transportCode` with the transport's text.
std::optional<Failure> TransportFailure(const engine::net::HttpResponse& r, int32_t transportCode);
// As above, then the envelope: not one is 102 "Invalid reply"; a status outside the rule is
// the envelope's code and message.
std::optional<Failure> ReadReply(const engine::net::HttpResponse& r, int32_t transportCode,
                                 bool only200, corvane_replies::Envelope& out);

}  // namespace corvane_detail
