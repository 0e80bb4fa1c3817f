#pragma once

#include <string>

// The backend client's settings, read from the same settings file as the service keys
// (framework/AppSettings.h: the file AppSettings::SourcePath() names). Every member of that
// JSON object is a text; a missing or unusable one takes its default.
//
//   "corvaneBackendHost"          backend host (authentication, API, configuration files)
//                                 default "backend.corvane.example"
//   "corvaneBackendHostStaging"   default "staging-backend.corvane.example"  (not addressed)
//   "corvaneBackendHostDev"       default "dev-backend.corvane.example"      (not addressed)
//   "corvaneBackendHostLocal"     default "127.0.0.1"                        (not addressed)
//   "corvaneStorageHost"          cloud-storage host (lobby base)
//                                 default "storage.corvane.example"
//   "corvaneStorageHostStaging"   default "staging-storage.corvane.example"  (not addressed)
//   "corvaneStorageHostDev"       default "dev-storage.corvane.example"      (not addressed)
//   "corvaneRequestTimeoutSeconds" time-out of every backend request, default "30"
//                                 (a number above 0, at most one day)
//   "corvaneControllerConfigID"   id of the shared controller-configuration record
//                                 (24 hexadecimal digits), default "5f3a9c1e7b2d4e6f8a0b1c2d"
//   "corvaneDevelopmentTrust"     "1" or "true": hand the packaged development certificate to
//                                 the HTTPS trust plug-in for the backend's hosts. Off by
//                                 default; ignored in release builds.
//   "corvaneLoopbackHttp"         "1" or "true": let https-only requests use plain http to
//                                 127.0.0.1 (the desktop build against the local backend).
//                                 Off by default; ignored in release builds.
//
// A host is a host name with an optional port ("backend.corvane.example:8443"), put after
// "https://". For the local backend it may instead be an origin: "https://host[:port]", or
// "http://127.0.0.1:port" (plain http only to 127.0.0.1; other http origins are refused and
// the default is used). Anything with a path, query, user part or blank is refused.
struct CorvaneSettings {
    static constexpr const char* kBackendHost = "corvaneBackendHost";
    static constexpr const char* kBackendHostStaging = "corvaneBackendHostStaging";
    static constexpr const char* kBackendHostDev = "corvaneBackendHostDev";
    static constexpr const char* kBackendHostLocal = "corvaneBackendHostLocal";
    static constexpr const char* kStorageHost = "corvaneStorageHost";
    static constexpr const char* kStorageHostStaging = "corvaneStorageHostStaging";
    static constexpr const char* kStorageHostDev = "corvaneStorageHostDev";
    static constexpr const char* kRequestTimeout = "corvaneRequestTimeoutSeconds";
    static constexpr const char* kControllerConfigID = "corvaneControllerConfigID";
    static constexpr const char* kDevelopmentTrust = "corvaneDevelopmentTrust";
    static constexpr const char* kLoopbackHttp = "corvaneLoopbackHttp";

    std::string backendHost = "backend.corvane.example";
    std::string backendHostStaging = "staging-backend.corvane.example";
    std::string backendHostDev = "dev-backend.corvane.example";
    std::string backendHostLocal = "127.0.0.1";
    std::string storageHost = "storage.corvane.example";
    std::string storageHostStaging = "staging-storage.corvane.example";
    std::string storageHostDev = "dev-storage.corvane.example";
    double requestTimeoutSeconds = 30;
    std::string controllerConfigID = "5f3a9c1e7b2d4e6f8a0b1c2d";
    bool developmentTrust = false;
    bool loopbackHttp = false;

    // The settings of the current settings file (defaults where it gives none).
    static CorvaneSettings Load();

    // `scheme` + host, or the origin itself (without a closing "/") when the value is one.
    static std::string Origin(const std::string& scheme, const std::string& hostOrOrigin);
    // The value is a host[:port] or an accepted origin (see above).
    static bool IsUsableHost(const std::string& hostOrOrigin);
};
