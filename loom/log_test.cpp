#include "loom/log.h"

#include <gtest/gtest.h>

#include "console/testing/temp_folder.h"

namespace volan::loom {
namespace {

TEST(LoomLog, ALineHasTheTimeTheWayAndTheBytesInHexAndAsText) {
  auto when = std::chrono::system_clock::from_time_t(1798948800) + std::chrono::milliseconds(42);
  EXPECT_EQ(log_line(when, "TO LOOM", std::string("=C00000005\r"), true),
            "2027-01-03 04:00:00.042 TO LOOM   3D 43 30 30 30 30 30 30 30 35 0D \"=C00000005\\r\"");
  EXPECT_EQ(log_line(when, "FROM LOOM", std::string("\x7f\x03", 2), true),
            "2027-01-03 04:00:00.042 FROM LOOM 7F 03                    \"\\x7f\\x03\"");
  EXPECT_EQ(log_line(when, "NOTE", "LOST\nLINE", false),
            "2027-01-03 04:00:00.042 NOTE      LOST LINE");
}

class LoomLogFile : public test_support::InTempFolder {};

TEST_F(LoomLogFile, AppendsToTheFile) {
  test_support::write_file("loom.log", "earlier\n");
  {
    auto log = LoomLog::open("loom.log");
    ASSERT_TRUE(std::holds_alternative<LoomLog>(log));
    std::get<LoomLog>(log).sent("\x0f\x03");
    std::get<LoomLog>(log).note("CLOSED");
  }
  std::string text = test_support::read_file("loom.log");
  EXPECT_TRUE(text.starts_with("earlier\n")) << text;
  EXPECT_NE(text.find(" TO LOOM   0F 03 "), std::string::npos) << text;
  EXPECT_NE(text.find(" NOTE      CLOSED\n"), std::string::npos) << text;
}

TEST_F(LoomLogFile, AFolderThatIsNotThereIsSaid) {
  auto log = LoomLog::open("no/such/loom.log");
  ASSERT_TRUE(std::holds_alternative<std::string>(log));
  EXPECT_EQ(std::get<std::string>(log),
            "THE LOOM LOG no/such/loom.log CANNOT BE WRITTEN: NO SUCH FILE OR DIRECTORY");
}

}  // namespace
}  // namespace volan::loom
