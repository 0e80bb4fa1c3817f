/*
 * Filters messages by level or by tag; both filters need ENABLE_LOG and end in PassOn, which
 * records the text and hands it to CorvaneDebug. EnableDebugLog flips that shared switch from a
 * button.
 */
#include "framework/MyLogger.h"

#include "framework/CorvaneDebug.h"

namespace MyClasses {

std::optional<std::string> MyLogger::lastForwarded;

void MyLogger::Log(const std::string& content, ELevel level) {
    Log(level, content);
}

void MyLogger::Log(ELevel level, const std::string& content) {
    if (ENABLE_LOG && ENABLE_LOG_LEVEL && static_cast<int>(level) >= static_cast<int>(LOG_LEVEL))
        PassOn(content, std::nullopt, false);
}

void MyLogger::Log(const std::optional<std::string>& tag, const std::string& content) {
    if (!ENABLE_LOG || !ENBLE_LOG_TAG) return;
    // A missing tag matches the empty entry of TAGS and is written as "[null] ".
    for (const auto& entry : TAGS)
        if (entry == tag) PassOn(content, tag ? tag : std::optional<std::string>("null"), true);
}

void MyLogger::PassOn(const std::string& content, const std::optional<std::string>& tag,
                      bool tagged) {
    std::string text = tagged && tag ? "[" + *tag + "] " + content : content;
    lastForwarded = text;
    CorvaneDebug::Log(text);
}

}  // namespace MyClasses

void EnableDebugLog::OnClick() {
    ++count;
    // The count is not reset, so presses 7, 14 and 21 switch logging on and press 8 switches it
    // off again.
    if (count % 7 == 0) {
        MyClasses::MyLogger::ENABLE_LOG = true;
        CorvaneDebug::Log("ENABLE DEBUG LOG");
    } else {
        MyClasses::MyLogger::ENABLE_LOG = false;
        CorvaneDebug::Log("disable debug log");
    }
}
