#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/core/Component.h"

namespace MyClasses {

// The toolkit's older level- and tag-filtered logger; forwards to the facade. Main thread only.
class MyLogger {
public:
    enum class ELevel : int32_t { Info = 1, Warning = 2, Error = 3, FatalError = 4 };

    static inline bool ENABLE_LOG = false;
    static inline bool ENABLE_LOG_LEVEL = true;
    static inline ELevel LOG_LEVEL = ELevel::Info;
    static inline bool ENBLE_LOG_TAG = true;
    // Entry 0 is "no tag".
    static inline std::array<std::optional<std::string>, 2> TAGS = {std::nullopt,
                                                                    std::string("Control")};

    static void Log(const std::string& content, ELevel level);
    static void Log(ELevel level, const std::string& content);
    static void Log(const std::optional<std::string>& tag, const std::string& content);

    // What was last passed on to the facade (the facade itself prints nothing).
    static std::optional<std::string> lastForwarded;

private:
    static void PassOn(const std::string& content, const std::optional<std::string>& tag,
                       bool tagged);
};

}  // namespace MyClasses

// Seven presses of its button switch the older logger on; any other press switches it off.
class EnableDebugLog : public engine::Component {
public:
    int count = 0;
    void OnClick();
};
