#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Keep test output to the test runner's own lines unless asked otherwise.
    if (!std::getenv("VARNHOLD_LOG")) engine::Log::SetLevel(engine::Log::Level::Off);
    return RUN_ALL_TESTS();
}
