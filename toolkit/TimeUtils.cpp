/*
 * Formats a DateTime as text by passing a caller's or fixed pattern to its ToString.
 */
#include "toolkit/TimeUtils.h"

std::string TimeUtils::ParseFormat(const DateTime& dateTime, const std::string& format) {
    return dateTime.ToString(format);
}

std::string TimeUtils::ParseDate(const DateTime& dateTime) {
    return dateTime.ToString("dd/MM/yyyy");
}

std::string TimeUtils::ParseTime(const DateTime& dateTime) {
    return dateTime.ToString("HH:mm:ss");
}

std::string TimeUtils::ParseFormatForSave(const DateTime& dateTime) {
    // Seconds are the finest field, so two times within one second give the same text.
    return dateTime.ToString("yyyy_MM_dd_HH_mm_ss");
}
