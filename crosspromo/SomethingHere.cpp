/*
 * Creates the component's HTTP client, passing it the current world when there is one.
 */
#include "crosspromo/SomethingHere.h"

#include "engine/core/World.h"

SomethingHere::SomethingHere()
    : http_(engine::World::Current()
                ? std::make_unique<engine::net::Http>(*engine::World::Current())
                : std::make_unique<engine::net::Http>()) {}

SomethingHere::~SomethingHere() = default;
