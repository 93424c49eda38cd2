// volan-picture as a Unix program: its arguments, exit statuses and files.
#include <gtest/gtest.h>

#include "console/screen/image.h"
#include "tools/test_support.h"

namespace volan::tools {
namespace {

using namespace testing;

// Runs the program in a scratch folder that starts with one valid design, ROSES, so a test's list
// of files shows exactly what the program added.
class VolanPicture : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    write_file(path("ROSES"), format_screen_image(0xB800, 0, std::string(16384, '\x1e')));
  }
};

TEST_F(VolanPicture, HelpAndVersion) {
  Shell help = tool("volan-picture", "--help");
  EXPECT_EQ(help.status, 0);
  // "=40" and "=1" are the defaults of --columns and --scale, as in PictureOptions.
  for (const char* part : {"Usage: volan-picture [OPTIONS] DESIGN", "--columns", "=40", "--blink",
                           "--scale", "=1", "DESIGN.png", "volan-picture ROSES"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  EXPECT_EQ(tool("volan-picture", "--version").out, "volan-picture 1.0.0\n");
}

TEST_F(VolanPicture, PictureBesideTheDesignOrWhereOSays) {
  EXPECT_EQ(tool("volan-picture", "ROSES").status, 0);
  // A PNG's first byte is not a letter; its name follows in bytes 1 to 3.
  EXPECT_EQ(read_file(path("ROSES.png")).substr(1, 3), "PNG");
  EXPECT_EQ(tool("volan-picture", "ROSES -o roses.svg --columns 80 --blink --scale 8").status, 0);
  EXPECT_NE(read_file(path("roses.svg")).find("<svg"), std::string::npos);
  EXPECT_EQ(files(), (std::vector<std::string>{"ROSES", "ROSES.png", "roses.svg"}));
}

TEST_F(VolanPicture, BadUsageIsStatusTwo) {
  // Scales 0 and 9 lie just outside the allowed 1 to 8, and `-o ROSES` would write over the design
  // itself.
  for (const char* arguments :
       {"", "ROSES -o roses.jpg", "ROSES --columns 60", "ROSES --scale 0", "ROSES --scale 9",
        "ROSES --scale x", "ROSES -o ROSES", "ROSES ROSES", "--size 2 ROSES"}) {
    Shell r = tool("volan-picture", arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_FALSE(r.err.empty()) << arguments;
  }
  // Refused arguments must leave no picture behind.
  EXPECT_EQ(files(), std::vector<std::string>{"ROSES"});
}

TEST_F(VolanPicture, BadDesignIsOneLineAndNoPicture) {
  write_file(path("NOTES"), "warp: 8/2 cotton\n");
  // The header takes 7 bytes, so cutting at 107 leaves 100 of the 16384 it announces.
  write_file(path("HALF"), format_screen_image(0xB800, 0, std::string(16384, 'x')).substr(0, 107));
  std::filesystem::create_directory(path("folder"));
  struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"NOTES", "volan-picture: NOTES: not a saved design (no screen-image header)\n"},
      {"HALF -o half.svg",
       "volan-picture: HALF: cut short: the header says 16384 bytes of screen, the file holds "
       "100\n"},
      {"ABSENT", "volan-picture: ABSENT: No such file or directory\n"},
      {"folder", "volan-picture: folder: Is a directory\n"},
      {"/dev/zero", "volan-picture: /dev/zero: not an ordinary file\n"},
  };
  // Status 1 is for a design that cannot be used, 2 for wrong arguments. The whole of stderr is
  // compared, so a second line would fail.
  for (const auto& c : cases) {
    Shell r = tool("volan-picture", c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.err, c.message);
  }
  // HALF was given an output name, yet no half.svg may appear.
  EXPECT_EQ(files(), (std::vector<std::string>{"HALF", "NOTES", "ROSES", "folder"}));
}

}  // namespace
}  // namespace volan::tools
