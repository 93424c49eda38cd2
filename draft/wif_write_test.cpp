#include <gtest/gtest.h>

#include "draft/wif.h"

namespace volan::draft {
namespace {

TEST(FormatWif, Placeholder) { EXPECT_FALSE(format_wif(Draft{}).empty()); }

}  // namespace
}  // namespace volan::draft
