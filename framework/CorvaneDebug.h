#pragma once

#include <string>

// The system's logging facade. Every call returns at once and writes nothing; it may be called
// from any thread. Only the tag list and the country code are kept.
class CorvaneDebug {
public:
    template <class... A>
    static void Log(const A&...) {}
    template <class... A>
    static void LogFormat(const A&...) {}
    template <class... A>
    static void LogError(const A&...) {}
    template <class... A>
    static void LogErrorFormat(const A&...) {}
    template <class... A>
    static void LogWarning(const A&...) {}
    template <class... A>
    static void LogWarningFormat(const A&...) {}

    // Loads the packaged tag list "Configs/debugTags".
    static void Initialise();
    static bool ignoreUntaggedLogs();
    static std::string tagsList();
    static std::string CountryCode();
    static void SetCountryCode(const std::string& code);
};
