/*
 * Checks that the UI library links and that SnapDpi maps 100 to 96.
 */
#include <gtest/gtest.h>

#include "ui/window.h"

namespace ludora {
namespace {
TEST(Smoke, Links) {
    EXPECT_EQ(SnapDpi(100), 96);
}
}  // namespace
}  // namespace ludora
