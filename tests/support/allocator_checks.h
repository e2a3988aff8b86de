// SPDX-License-Identifier: MIT
// GoogleTest checks on the counting allocator.
#pragma once

#include <gtest/gtest.h>

#include "support/counting_allocator.h"

// Every block the counting allocator handed out has come back, and nothing
// it did not hand out was released through it. A macro, so that a failure
// names the line of the test.
#define EXPECT_ALL_BLOCKS_RETURNED()                                    \
  do {                                                                   \
    EXPECT_EQ(counting_allocator_stats().live, 0) << "blocks leaked";   \
    EXPECT_EQ(counting_allocator_stats().foreign, 0) << "foreign free"; \
  } while (0)

// A fixture whose every test starts with fresh counts and must end with all
// blocks returned.
class CountingAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override { counting_allocator_reset(); }
  void TearDown() override { EXPECT_ALL_BLOCKS_RETURNED(); }
};
