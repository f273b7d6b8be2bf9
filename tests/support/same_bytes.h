#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// Whether two files' bytes are the same; where not, names the sizes and the first byte that differs, with
// its record and its place in the record, instead of printing kilobytes of both:
//   EXPECT_TRUE(sameBytes(readBytes(path), expected));
testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected);

}  // namespace testing_support
