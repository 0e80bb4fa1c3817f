#pragma once

#include <string>

namespace vh::servers {

// A self-signed certificate (its own authority) for 127.0.0.1, made at run time, for TLS
// servers in tests.
struct TestCertificate {
    std::string certPem;
    std::string keyPem;
    static TestCertificate SelfSigned(const std::string& commonName = "127.0.0.1");
};

}  // namespace vh::servers
