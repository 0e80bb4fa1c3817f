#pragma once

#include <string>

#include "framework/MyTime.h"

// Date-time texts in the invariant culture (fields dd, MM, yyyy, HH, mm, ss).
class TimeUtils {
public:
    static std::string ParseFormat(const DateTime& dateTime, const std::string& format);
    // "dd/MM/yyyy"
    static std::string ParseDate(const DateTime& dateTime);
    // "HH:mm:ss"
    static std::string ParseTime(const DateTime& dateTime);
    // "yyyy_MM_dd_HH_mm_ss", usable in file names.
    static std::string ParseFormatForSave(const DateTime& dateTime);
};
