#pragma once

// A world whose packaged resources are this folder's test data (GFX_TEST_DATA).
#include <filesystem>

#include "engine/io/Resources.h"
#include "tests/support/WorldFixture.h"

namespace gfx_test {

class GfxDataTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        oldRoot_ = engine::Resources::root();
        engine::Resources::SetRoot(GFX_TEST_DATA);
    }
    void TearDown() override {
        engine::Resources::SetRoot(oldRoot_);
        WorldTest::TearDown();
    }

private:
    std::filesystem::path oldRoot_;
};

}  // namespace gfx_test
