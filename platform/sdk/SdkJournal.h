#pragma once

#include <string>
#include <vector>

namespace platform::sdk {

// The calls the outside-service stand-ins were asked, across services, in the order asked:
// "<service>.<operation>" (tests read it to check an order that spans services). Any thread.
class SdkJournal {
public:
    static void Note(const std::string& service, const std::string& operation);
    static std::vector<std::string> entries();
    static void Clear();
};

}  // namespace platform::sdk
