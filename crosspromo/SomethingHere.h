#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/net/Http.h"

// The component of the kit's hidden object: the kit's timed work runs on it, and its HTTP
// client carries the kit's downloads, which end with it.
class SomethingHere : public engine::Component {
public:
    SomethingHere();
    ~SomethingHere() override;
    engine::net::Http& http() { return *http_; }

private:
    std::unique_ptr<engine::net::Http> http_;
};
