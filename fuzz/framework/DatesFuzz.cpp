// Dates and times from the server: the backend's "dd/MM/yyyy HH:mm:ss", the invariant form of
// the saves' cloud times, and server clocks in Unix milliseconds. What reads, prints back the
// same and converts without overflow.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "backend/CorvaneSDKInternal.h"
#include "framework/MyTime.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vh::fuzz::DataDir();
    const std::string text(vh::fuzz::Text(data, size));
    if (auto d = corvane_detail::ParseBackendDate(text)) {
        if (d->ToString("dd/MM/yyyy HH:mm:ss") != text) __builtin_trap();
        MyTime::ConvertDateTimeToUnixTime(*d);
    }
    for (auto kind : {DateTimeKind::Utc, DateTimeKind::Local, DateTimeKind::Unspecified})
        if (auto d = DateTime::ParseInvariant(text, kind)) {
            d->dayOfWeek();
            d->Date();
            MyTime::ConvertDateLocalTimeToUnixTime(*d);
        }
    if (auto ms = corvane_detail::ParseInt64(text)) {
        const DateTime t = MyTime::GetTimeSinceUnixEpoch(*ms);
        t.ToString("dd/MM/yyyy HH:mm:ss");
        t.year();
        MyTime::ConvertSecondsToStringTime(*ms);
    }
    if (size >= 8) {
        int64_t ms;
        std::memcpy(&ms, data, 8);
        DateTime::UtcFromUnixMs(ms).ToString("yyyy-MM-dd HH:mm:ss");
        MyTime::GetTimeSinceToday(ms);
    }
    return 0;
}
