#include <gtest/gtest.h>

#include "plugin/abi.h"

TEST(Boundary, Version) { EXPECT_EQ(GetPluginVersion(), 131072); }
